#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/IdList.h"
#include "store/PeopleCache.h"
#include "store/Store.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

// Unread conversations are counted in memory over the unseen rows (read
// through the partial index message_unread); drafts and snoozes count rows.
MailboxCounts Store::counts(Connection& c, const std::optional<std::string>& accountID, Date now, PeopleCache* people,
                            std::uint64_t readCommits, NewestUnread* newest) {
  MailboxCounts counts;
  // Every account's unread inbox conversations, with their newest unread
  // row, and the unread junk conversations of the filter, by conversation id.
  struct Unread {
    std::string accountID;
    std::string threadKey;
    double newest = 0;
  };
  std::unordered_map<std::string, Unread> inboxUnread;
  std::unordered_set<std::string> junk;
  std::string id;
  c.each("SELECT m.accountId AS account, m.threadKey AS thread, f.role AS role, m.date AS date\n"
         "FROM message m INDEXED BY message_unread JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
         "WHERE m.seen = 0 AND (m.snoozedUntil IS NULL OR m.snoozedUntil <= ?) AND f.role IN ('inbox', 'junk')",
         [&](const Row& row) {
           std::string_view account = row.textView(0);
           std::string_view thread = row.textView(1);
           id.assign(account).append("|").append(thread);  // as conversationID spells it
           if (row.textView(2) == "inbox") {
             const double date = row.real(3);
             auto found = inboxUnread.find(id);
             if (found == inboxUnread.end()) {
               inboxUnread.emplace(id, Unread{std::string(account), std::string(thread), date});
             } else {
               found->second.newest = std::max(found->second.newest, date);
             }
           } else if (!accountID || *accountID == account) {
             junk.insert(id);
           }
         },
         now.secondsSince1970);
  ThreadKeys inboxKeys;
  for (const auto& [conversation, unread] : inboxUnread) {
    ++counts.inboxUnreadByAccount[unread.accountID];
    if (!accountID || *accountID == unread.accountID) inboxKeys.emplace_back(unread.accountID, unread.threadKey);
  }
  if (!inboxKeys.empty()) counts.unreadByRole[FolderRole::inbox] = static_cast<int>(inboxKeys.size());
  if (!junk.empty()) counts.unreadByRole[FolderRole::junk] = static_cast<int>(junk.size());
  if (newest) {
    std::vector<const Unread*> candidates;
    candidates.reserve(inboxUnread.size());
    for (const auto& [conversation, unread] : inboxUnread) candidates.push_back(&unread);
    const auto take = std::min(candidates.size(), static_cast<size_t>(std::max(newest->limit, 0)));
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take), candidates.end(),
                      [](const Unread* a, const Unread* b) {
                        if (a->newest != b->newest) return a->newest > b->newest;
                        return std::tie(a->accountID, a->threadKey) < std::tie(b->accountID, b->threadKey);
                      });
    newest->keys.clear();
    for (size_t i = 0; i < take; ++i) newest->keys.emplace_back(candidates[i]->accountID, candidates[i]->threadKey);
  }

  // The people rule for the unread inbox conversations only: the same count
  // as looking each up in the people set of every conversation.
  size_t fromPeople = 0;
  if (!inboxKeys.empty()) {
    fromPeople = people ? people->peopleAmong(c, inboxKeys, readCommits).size() : peopleThreadIDs(c, inboxKeys).size();
  }
  counts.inboxUnreadByCategory[MailCategory::people] = static_cast<int>(fromPeople);
  counts.inboxUnreadByCategory[MailCategory::updates] = static_cast<int>(inboxKeys.size() - fromPeople);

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
  return counts;
}

MailboxCounts Store::counts(const std::optional<std::string>& accountID, Date now) {
  return writer().read([&](Connection& c) { return counts(c, accountID, now); });
}

}  // namespace quillmere
