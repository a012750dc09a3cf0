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

// One row per unread conversation, grouped in SQL: message_unread holds
// every column the statement reads and is ordered by conversation, so the
// walk reads the index once, in order, without sorting or a table row per
// message. The people rule, when asked, is one look-up in message_person
// per inbox conversation inside the same walk; a list of thousands of keys
// handed back to SQLite cost more than the walk itself.
void readUnreadConversations(Connection& c, Date now, const ConversationKeys* keys, UnreadConversations& into,
                             UnreadPeople people) {
  std::string sql =
      "SELECT m.accountId, m.threadKey, MAX(CASE WHEN f.role = 'inbox' THEN m.date END) AS newestInbox,\n"
      "       MAX(f.role = 'junk') AS inJunk";
  if (people == UnreadPeople::read) {
    sql +=
        ",\n       CASE WHEN MAX(f.role = 'inbox') THEN EXISTS (SELECT 1 FROM message p INDEXED BY message_person\n"
        "         WHERE p.accountId = m.accountId AND p.threadKey = m.threadKey AND p.automated = 0\n"
        "           AND p.fromEmail NOT IN (SELECT address FROM account)) ELSE 0 END AS fromPeople";
  }
  sql +=
      "\nFROM message m INDEXED BY message_unread JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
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
  sql += "\nGROUP BY m.accountId, m.threadKey";
  into.reserve(into.size() + 1024);
  std::string id;
  c.eachWith(sql, args, [&](const Row& row) {
    std::string_view account = row.textView(0);
    std::string_view thread = row.textView(1);
    id.assign(account).append("|").append(thread);  // as conversationID spells it
    auto [found, added] = into.try_emplace(id, UnreadConversation{std::string(account), std::string(thread)});
    UnreadConversation& unread = found->second;
    if (auto newest = row.optionalReal(2)) unread.newestInbox = std::max(unread.newestInbox.value_or(*newest), *newest);
    if (row.int64(3)) unread.inJunk = true;
    if (people == UnreadPeople::read && row.int64(4)) unread.fromPeople = true;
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
  readUnreadConversations(c, now, nullptr, unread, UnreadPeople::read);
  MailboxCounts counts;
  countUnread(unread, accountID, counts, newest ? newest->limit : 0, newest ? &newest->keys : nullptr);
  countRows(c, accountID, now, counts);
  return counts;
}

MailboxCounts Store::counts(const std::optional<std::string>& accountID, Date now) {
  return writer().read([&](Connection& c) { return counts(c, accountID, now); });
}

}  // namespace quillmere
