#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/HeapAhead.h"
#include "store/Observation.h"
#include "store/LiveCaches.h"
#include "store/SharedReads.h"
#include "store/Store.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

namespace {

constexpr int kLatestUnread = 24;
// The process's first snapshot (a start's list and counts) reads thousands
// of pages into its connection's cache and keeps a record of every unread
// conversation: some 10 MB that its thread allocates as it goes.
constexpr std::size_t kFirstSnapshotHeap = 10 << 20;

// The latest unread conversations' list: unread inbox conversations.
ThreadQuery latestUnreadQuery(int limit) {
  return ThreadQuery(ThreadQuery::Scope::role(FolderRole::inbox), std::nullopt, true, SearchQuery(), std::nullopt, limit);
}

}  // namespace

std::vector<ThreadSummary> Store::latestUnread(Connection& c, Date now, int limit, const ThreadKeys* picked) {
  ThreadKeys keys;
  if (picked) {
    keys = *picked;
  } else {
      c.each("SELECT m.accountId, m.threadKey, MAX(m.date) AS latest\n"
           "FROM message m INDEXED BY message_unread JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
           "WHERE m.seen = 0 AND f.role = 'inbox' AND (m.snoozedUntil IS NULL OR m.snoozedUntil <= ?)\n"
           "GROUP BY m.accountId, m.threadKey ORDER BY latest DESC LIMIT ?",
           [&](const Row& row) { keys.emplace_back(row.text(0), row.text(1)); }, now.secondsSince1970, limit);
  }
  if (keys.empty()) return {};
  return summaries(c, latestUnreadQuery(limit), now, &keys);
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

namespace {

// The first moment after `now` at which time alone changes the counts or
// the latest unread: a snooze ending or a follow-up falling due.
std::optional<Date> nextTimedChange(Connection& c, Date now) {
  std::optional<Date> next;
  for (const char* sql : {"SELECT MIN(snoozedUntil) FROM message INDEXED BY message_snoozed WHERE snoozedUntil > ?",
                          "SELECT MIN(remindAt) FROM followup WHERE remindAt > ?"}) {
    c.each(sql, [&](const Row& row) {
      if (auto seconds = row.optionalReal(0); seconds && (!next || *seconds < next->secondsSince1970))
        next = Date::fromUnix(*seconds);
    }, now.secondsSince1970);
  }
  return next;
}

}  // namespace

Store::Snapshot Store::makeSnapshot(Connection& c, const ThreadQuery& query, Date now, SharedReads* reuse,
                                    LiveCaches* live, std::uint64_t commitCount, std::set<std::string>& reusedTables) {
  std::optional<Snapshot> shared;
  if (reuse) shared = reuse->find(query.accountID, now, commitCount, reusedTables);
  // What is kept was read from these; a change to them must compute again.
  if (live) reusedTables.insert(LiveCaches::tables().begin(), LiveCaches::tables().end());
  if (!shared) {
    // Read first, so that the tables read so far are exactly theirs.
    shared.emplace();
    // The counts read every unread inbox row already; they pick the latest.
    NewestUnread newest{kLatestUnread, {}};
    if (live) {
      std::set<std::string> newestFromPeople;
      shared->counts = live->counts(c, query.accountID, now, commitCount, newest, newestFromPeople);
      if (!newest.keys.empty()) {
        shared->latestUnread = live->summaries(c, latestUnreadQuery(kLatestUnread), now, newest.keys, commitCount);
      }
      for (const auto& summary : shared->latestUnread) {
        if (newestFromPeople.count(summary.id())) shared->latestUnreadPeople.insert(summary.id());
      }
    } else {
      shared->counts = counts(c, query.accountID, now, &newest);
      shared->latestUnread = latestUnread(c, now, kLatestUnread, &newest.keys);
      shared->latestUnreadPeople = peopleThreadIDs(c, shared->latestUnread);
    }
    shared->accounts = accounts(c);
    shared->outboxCount = static_cast<int>(c.int64("SELECT COUNT(*) FROM outbox WHERE acceptedBytes IS NULL").value_or(0));
    if (shared->outboxCount > 0) {
      shared->outboxState =
          c.text("SELECT group_concat(id || ' ' || sendAt || ' ' || (claimedAt IS NOT NULL) || ' ' || error, char(10)) "
                 "FROM (SELECT * FROM outbox WHERE acceptedBytes IS NULL ORDER BY id)")
              .value_or("");
    }
    if (reuse) reuse->keep(*shared, query.accountID, now, nextTimedChange(c, now), commitCount, c.tablesRead());
  }
  Snapshot snapshot = std::move(*shared);
  snapshot.threads = live ? live->threads(c, query, now, commitCount) : threads(c, query, now);
  snapshot.pinned = pinnedThreads(c, query, now);
  return snapshot;
}

Stream<Store::Snapshot> Store::observe(const ThreadQuery& query) {
  // The stream keeps the database alive, and with it this pointer.
  const sql::Database* database = writer_.get();
  return observeValue<Snapshot>(writer_, [query, clock = clock_, reuse = sharedReads_, live = live_, database](
                                             Connection& c, std::set<std::string>& reusedTables) {
    static std::once_flag firstSnapshot;
    std::call_once(firstSnapshot, [] { mapHeapAhead(kFirstSnapshotHeap); });
    // Counted before the read's first statement: the read sees at least these commits.
    const std::uint64_t commits = database->commitCount();
    return makeSnapshot(c, query, clock(), reuse.get(), live.get(), commits, reusedTables);
  });
}

Stream<std::vector<MessageDetail>> Store::observeMessages(const std::string& accountID, const std::string& threadKey,
                                                          bool includeDeleted) {
  return observeValue<std::vector<MessageDetail>>(
      writer_, [=](Connection& c, std::set<std::string>&) { return messages(c, accountID, threadKey, includeDeleted); });
}

}  // namespace quillmere
