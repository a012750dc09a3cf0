#pragma once

#include <set>
#include <string>
#include <vector>

#include "store/Store.h"

namespace quillmere {

// What store tests reach inside the store for: the store-internal lists,
// each in a read of its own.
struct StoreTestAccess {
  // The summary query as one statement, in its plain form.
  static std::vector<ThreadSummary> plainSummaries(Store& store, const ThreadQuery& query, Date now) {
    return store.writer().read([&](sql::Connection& c) { return Store::summariesAsWritten(c, query, now, nullptr); });
  }
  static std::vector<ThreadSummary> summaries(Store& store, const ThreadQuery& query, Date now) {
    return store.writer().read([&](sql::Connection& c) { return Store::summaries(c, query, now, nullptr); });
  }
  // A search that walks the newest rows whatever the size of its match.
  static std::vector<ThreadSummary> walkedSearch(Store& store, const ThreadQuery& query, Date now) {
    return store.writer().read([&](sql::Connection& c) { return Store::searchThreads(c, query, now, Store::SearchPlan::walk); });
  }
  // The tables the list read.
  static std::set<std::string> tablesRead(Store& store, const ThreadQuery& query, Date now) {
    std::set<std::string> tables;
    store.writer().trackedRead([&](sql::Connection& c) { return Store::threads(c, query, now); }, tables);
    return tables;
  }
  // The latest unread conversations as their own statement picks them.
  static std::vector<ThreadSummary> latestUnread(Store& store, Date now, int limit) {
    return store.writer().read([&](sql::Connection& c) { return Store::latestUnread(c, now, limit); });
  }
  // The snapshot of the query computed from scratch, taking nothing kept
  // from earlier computations.
  static Store::Snapshot freshSnapshot(Store& store, const ThreadQuery& query, Date now) {
    std::set<std::string> reused;
    return store.writer().read([&](sql::Connection& c) { return Store::makeSnapshot(c, query, now, nullptr, nullptr, 0, reused); });
  }
};

}  // namespace quillmere
