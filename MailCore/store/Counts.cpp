#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "store/IdList.h"
#include "store/Store.h"
#include "store/ThreadStatements.h"
#include "store/UnreadConversations.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

// Unread conversations are counted in memory over the unseen rows (read
// through the partial index message_unread); drafts and snoozes count rows.
void readUnreadConversations(Connection& c, Date now, const ConversationKeys* keys, UnreadConversations& into) {
  std::string sql =
      "SELECT m.accountId AS account, m.threadKey AS thread, f.role AS role, m.date AS date\n"
      "FROM message m INDEXED BY message_unread JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
      "WHERE m.seen = 0 AND (m.snoozedUntil IS NULL OR m.snoozedUntil <= ?) AND f.role IN ('inbox', 'junk')";
  std::vector<Value> args{now.secondsSince1970};
  if (keys) {
    if (keys->empty()) return;
    sql += " AND " + keyedClause(keys->size());
    for (const auto& [accountID, threadKey] : *keys) {
      args.emplace_back(accountID);
      args.emplace_back(threadKey);
    }
  }
  std::string id;
  c.eachWith(sql, args, [&](const Row& row) {
    std::string_view account = row.textView(0);
    std::string_view thread = row.textView(1);
    id.assign(account).append("|").append(thread);  // as conversationID spells it
    auto found = into.find(id);
    if (found == into.end()) found = into.emplace(id, UnreadConversation{std::string(account), std::string(thread)}).first;
    UnreadConversation& unread = found->second;
    if (row.textView(2) == "inbox") {
      const double date = row.real(3);
      unread.newestInbox = std::max(unread.newestInbox.value_or(date), date);
    } else {
      unread.inJunk = true;
    }
  });
}

ConversationKeys unreadInboxKeys(const UnreadConversations& unread) {
  ConversationKeys keys;
  for (const auto& [id, conversation] : unread) {
    if (conversation.newestInbox) keys.emplace_back(conversation.accountID, conversation.threadKey);
  }
  return keys;
}

void countUnread(const UnreadConversations& unread, const std::optional<std::string>& accountID, MailboxCounts& counts,
                 int limit, ConversationKeys* newest) {
  int inbox = 0, junk = 0, fromPeople = 0;
  std::vector<const UnreadConversation*> candidates;
  if (newest) candidates.reserve(unread.size());
  for (const auto& [id, conversation] : unread) {
    const bool filtered = !accountID || *accountID == conversation.accountID;
    if (conversation.inJunk && filtered) ++junk;
    if (!conversation.newestInbox) continue;
    ++counts.inboxUnreadByAccount[conversation.accountID];
    if (newest) candidates.push_back(&conversation);
    if (!filtered) continue;
    ++inbox;
    if (conversation.fromPeople) ++fromPeople;
  }
  if (inbox) counts.unreadByRole[FolderRole::inbox] = inbox;
  if (junk) counts.unreadByRole[FolderRole::junk] = junk;
  counts.inboxUnreadByCategory[MailCategory::people] = fromPeople;
  counts.inboxUnreadByCategory[MailCategory::updates] = inbox - fromPeople;
  if (!newest) return;
  const auto take = std::min(candidates.size(), static_cast<size_t>(std::max(limit, 0)));
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take), candidates.end(),
                    [](const UnreadConversation* a, const UnreadConversation* b) {
                      if (*a->newestInbox != *b->newestInbox) return *a->newestInbox > *b->newestInbox;
                      return std::tie(a->accountID, a->threadKey) < std::tie(b->accountID, b->threadKey);
                    });
  newest->clear();
  for (size_t i = 0; i < take; ++i) newest->emplace_back(candidates[i]->accountID, candidates[i]->threadKey);
}

void countRows(Connection& c, const std::optional<std::string>& accountID, Date now, MailboxCounts& counts) {
  const auto drafts = folderIDsWhere(c, "role = 'drafts'", {}, accountID);
  if (!drafts.empty()) {
    const std::string ids = joinIds(drafts);
    counts.unreadByRole[FolderRole::drafts] = static_cast<int>(
        c.int64("SELECT (SELECT COUNT(*) FROM message WHERE folderId IN (" + ids + ") AND pendingFolderId IS NULL)\n"
                "     + (SELECT COUNT(*) FROM message WHERE pendingFolderId IN (" + ids + "))")
            .value_or(0));
  }
  counts.snoozed = static_cast<int>(
      c.int64("SELECT COUNT(*) FROM message INDEXED BY message_snoozed WHERE snoozedUntil > ?", now.secondsSince1970).value_or(0));
  std::string followUpSQL = "SELECT COUNT(*) FROM followup WHERE remindAt <= ?";
  std::vector<Value> followUpArgs{now.secondsSince1970};
  if (accountID) {
    followUpSQL += " AND accountId = ?";
    followUpArgs.emplace_back(*accountID);
  }
  c.eachWith(followUpSQL, followUpArgs, [&](const Row& row) { counts.followUpsDue = static_cast<int>(row.optionalInt64(0).value_or(0)); });
}

MailboxCounts Store::counts(Connection& c, const std::optional<std::string>& accountID, Date now, NewestUnread* newest) {
  UnreadConversations unread;
  readUnreadConversations(c, now, nullptr, unread);
  // The people rule for the unread inbox conversations only: the same count
  // as looking each up in the people set of every conversation.
  ConversationKeys inboxKeys = unreadInboxKeys(unread);
  if (accountID) std::erase_if(inboxKeys, [&](const auto& key) { return key.first != *accountID; });
  if (!inboxKeys.empty()) {
    for (const auto& id : peopleThreadIDs(c, inboxKeys)) {
      if (auto found = unread.find(id); found != unread.end()) found->second.fromPeople = true;
    }
  }
  MailboxCounts counts;
  countUnread(unread, accountID, counts, newest ? newest->limit : 0, newest ? &newest->keys : nullptr);
  countRows(c, accountID, now, counts);
  return counts;
}

MailboxCounts Store::counts(const std::optional<std::string>& accountID, Date now) {
  return writer().read([&](Connection& c) { return counts(c, accountID, now); });
}

}  // namespace quillmere
