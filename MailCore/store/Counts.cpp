#include <algorithm>
#include <map>
#include <tuple>
#include <set>
#include <string>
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
  std::set<std::string> inbox, junk;
  ThreadKeys inboxKeys;
  std::map<std::string, std::set<std::string>> byAccount;
  // Every account's unread inbox conversations with their newest unread date.
  std::map<std::string, std::tuple<double, std::string, std::string>> newestByConversation;
  c.each("SELECT m.accountId AS account, m.threadKey AS thread, f.role AS role, m.date AS date\n"
         "FROM message m INDEXED BY message_unread JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
         "WHERE m.seen = 0 AND (m.snoozedUntil IS NULL OR m.snoozedUntil <= ?) AND f.role IN ('inbox', 'junk')",
         [&](const Row& row) {
           std::string account = row.text(0);
           std::string id = conversationID(account, row.text(1));
           bool passes = !accountID || *accountID == account;
           if (row.text(2) == "inbox") {
             if (passes && inbox.insert(id).second) inboxKeys.emplace_back(account, row.text(1));
             if (newest) {
               auto [at, added] = newestByConversation.try_emplace(id, row.real(3), account, row.text(1));
               if (!added) std::get<0>(at->second) = std::max(std::get<0>(at->second), row.real(3));
             }
             byAccount[account].insert(std::move(id));
           } else if (passes) {
             junk.insert(std::move(id));
           }
         },
         now.secondsSince1970);
  if (newest) {
    std::vector<std::tuple<double, std::string, std::string>> candidates;
    candidates.reserve(newestByConversation.size());
    for (auto& [id, candidate] : newestByConversation) candidates.push_back(std::move(candidate));
    const auto take = std::min(candidates.size(), static_cast<size_t>(std::max(newest->limit, 0)));
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take), candidates.end(),
                      [](const auto& a, const auto& b) {
                        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) > std::get<0>(b);
                        return std::tie(std::get<1>(a), std::get<2>(a)) < std::tie(std::get<1>(b), std::get<2>(b));
                      });
    newest->keys.clear();
    for (size_t i = 0; i < take; ++i) newest->keys.emplace_back(std::move(std::get<1>(candidates[i])), std::move(std::get<2>(candidates[i])));
  }
  if (!inbox.empty()) counts.unreadByRole[FolderRole::inbox] = static_cast<int>(inbox.size());
  if (!junk.empty()) counts.unreadByRole[FolderRole::junk] = static_cast<int>(junk.size());
  for (const auto& [account, ids] : byAccount) counts.inboxUnreadByAccount[account] = static_cast<int>(ids.size());

  // The people rule for the unread inbox conversations only: the same count
  // as looking each up in the people set of every conversation.
  size_t fromPeople = 0;
  if (!inboxKeys.empty()) {
    fromPeople = people ? people->peopleAmong(c, inboxKeys, readCommits).size() : peopleThreadIDs(c, inboxKeys).size();
  }
  counts.inboxUnreadByCategory[MailCategory::people] = static_cast<int>(fromPeople);
  counts.inboxUnreadByCategory[MailCategory::updates] = static_cast<int>(inbox.size() - fromPeople);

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
