#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/Observation.h"
#include "store/Store.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

namespace {

constexpr int kLatestUnread = 24;

}  // namespace

std::vector<ThreadSummary> Store::latestUnread(Connection& c, Date now, int limit) {
  ThreadKeys keys;
  c.each("SELECT m.accountId, m.threadKey, MAX(m.date) AS latest\n"
         "FROM message m INDEXED BY message_unread JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
         "WHERE m.seen = 0 AND f.role = 'inbox' AND (m.snoozedUntil IS NULL OR m.snoozedUntil <= ?)\n"
         "GROUP BY m.accountId, m.threadKey ORDER BY latest DESC LIMIT ?",
         [&](const Row& row) { keys.emplace_back(row.text(0), row.text(1)); }, now.secondsSince1970, limit);
  if (keys.empty()) return {};
  ThreadQuery inbox(ThreadQuery::Scope::role(FolderRole::inbox), std::nullopt, true, SearchQuery(), std::nullopt, limit);
  return summaries(c, inbox, now, &keys);
}

std::set<std::string> Store::peopleThreadIDs(Connection& c, const ThreadKeys& among) {
  std::set<std::string> people;
  std::map<std::string, std::vector<std::string>> byAccount;
  for (const auto& [accountID, threadKey] : among) byAccount[accountID].push_back(threadKey);
  for (const auto& [accountID, threadKeys] : byAccount) {
    std::string sql = "SELECT DISTINCT threadKey FROM message\nWHERE accountId = ? AND threadKey IN (";
    std::vector<Value> args{accountID};
    for (size_t i = 0; i < threadKeys.size(); ++i) {
      sql += i ? ",?" : "?";
      args.emplace_back(threadKeys[i]);
    }
    sql += ") AND automated = 0 AND fromEmail NOT IN (SELECT address FROM account)";
    c.eachWith(sql, args, [&](const Row& row) { people.insert(conversationID(accountID, row.text(0))); });
  }
  return people;
}

std::set<std::string> Store::peopleThreadIDs(Connection& c, const std::vector<ThreadSummary>& among) {
  ThreadKeys keys;
  for (const auto& summary : among) keys.emplace_back(summary.accountID, summary.threadKey);
  return peopleThreadIDs(c, keys);
}

Store::Snapshot Store::makeSnapshot(Connection& c, const ThreadQuery& query, Date now) {
  Snapshot snapshot;
  snapshot.latestUnread = latestUnread(c, now, kLatestUnread);
  snapshot.threads = threads(c, query, now);
  snapshot.counts = counts(c, query.accountID, now);
  snapshot.accounts = accounts(c);
  snapshot.outboxCount = static_cast<int>(c.int64("SELECT COUNT(*) FROM outbox WHERE acceptedBytes IS NULL").value_or(0));
  if (snapshot.outboxCount > 0) {
    snapshot.outboxState =
        c.text("SELECT group_concat(id || ' ' || sendAt || ' ' || (claimedAt IS NOT NULL) || ' ' || error, char(10)) "
               "FROM (SELECT * FROM outbox WHERE acceptedBytes IS NULL ORDER BY id)")
            .value_or("");
  }
  snapshot.pinned = pinnedThreads(c, query, now);
  snapshot.latestUnreadPeople = peopleThreadIDs(c, snapshot.latestUnread);
  return snapshot;
}

Stream<Store::Snapshot> Store::observe(const ThreadQuery& query) {
  return observeValue<Snapshot>(writer_, [query, clock = clock_](Connection& c) { return makeSnapshot(c, query, clock()); });
}

Stream<std::vector<MessageDetail>> Store::observeMessages(const std::string& accountID, const std::string& threadKey,
                                                          bool includeDeleted) {
  return observeValue<std::vector<MessageDetail>>(
      writer_, [=](Connection& c) { return messages(c, accountID, threadKey, includeDeleted); });
}

}  // namespace quillmere
