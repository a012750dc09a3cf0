#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "model/Date.h"
#include "store/MailboxCounts.h"
#include "store/SummaryStatement.h"
#include "store/sql/Connection.h"

namespace quillmere {

// The conversations the unread badges count (store-internal): those with an
// unseen row, not snoozed at the moment, whose effective folder is the inbox
// or junk.
struct UnreadConversation {
  std::string accountID;
  std::string threadKey;
  std::optional<double> newestInbox;  // the newest unread inbox row's date
  bool inJunk = false;
  bool fromPeople = false;  // of the inbox ones; set by whoever knows
};

// By conversation id.
using UnreadConversations = std::unordered_map<std::string, UnreadConversation>;

// Whether readUnreadConversations also applies the people rule to the
// inbox conversations (fromPeople), or leaves it to the caller.
enum class UnreadPeople { leftOut, read };

// Adds the unread conversations at `now`: every one, or those among `keys`.
void readUnreadConversations(sql::Connection& c, Date now, const ConversationKeys* keys, UnreadConversations& into,
                             UnreadPeople people = UnreadPeople::leftOut);

// The inbox ones, of every account.
ConversationKeys unreadInboxKeys(const UnreadConversations& unread);

// Fills the unread counts of `counts` for the account filter, and `newest`,
// when given, with the `limit` newest inbox ones of every account (ties by
// account and conversation).
void countUnread(const UnreadConversations& unread, const std::optional<std::string>& accountID, MailboxCounts& counts,
                 int limit = 0, ConversationKeys* newest = nullptr);

// Fills the counts of rows: drafts, snoozed, follow-ups due.
void countRows(sql::Connection& c, const std::optional<std::string>& accountID, Date now, MailboxCounts& counts);

}  // namespace quillmere
