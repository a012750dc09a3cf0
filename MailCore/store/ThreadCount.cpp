#include "store/ThreadCount.h"

#include <cstdint>
#include <limits>

#include "store/Store.h"
#include "store/SummaryStatement.h"

namespace quillmere {

int threadCount(Store& store, const ThreadQuery& query, Date now) {
  ThreadQuery whole = query;
  whole.limit = std::numeric_limits<int>::max();
  // Searches and the waiting list decide over whole conversations in C++.
  if (!query.search.isEmpty() || query.scope.kind == ThreadQuery::Scope::Kind::waiting)
    return static_cast<int>(store.threads(whole, now).size());
  // The conversations the unlimited list picks, counted without their
  // summaries.
  const auto pick = conversationPickStatement(whole, now);
  return store.writer().read([&](sql::Connection& c) {
    std::int64_t count = 0;
    c.eachWith("SELECT COUNT(*) FROM (" + pick.sql + ")", pick.args, [&](const sql::Row& row) { count = row.int64(0); });
    return static_cast<int>(count);
  });
}

}  // namespace quillmere
