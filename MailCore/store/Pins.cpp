/*
 * Stores pins as rows naming an account and a conversation, and builds the pinned part of a thread
 * list. Listing reads the pinned keys, latest pin first, and passes them to summaries with an
 * adjusted copy of the list's query. Searches and lists of other kinds get no pins.
 */
#include <string>
#include <vector>

#include "store/Store.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

namespace {

constexpr int kPinnedShown = 50;

}  // namespace

void Store::setPinned(bool pinned, const std::string& accountID, const std::string& threadKey) {
  writer().write([&](Connection& c) {
    if (pinned) {
      c.run("INSERT OR REPLACE INTO pin (accountId, threadKey, pinnedAt) VALUES (?, ?, ?)", accountID, threadKey,
            clock_().secondsSince1970);
    } else {
      // Unpinning a conversation that has no pin deletes nothing and is no error.
      c.run("DELETE FROM pin WHERE accountId = ? AND threadKey = ?", accountID, threadKey);
    }
  });
}

// Pins show only in the inbox and in folder lists, under the list's own
// rules but without the inbox split.
std::vector<ThreadSummary> Store::pinnedThreads(Connection& c, const ThreadQuery& query, Date now) {
  bool shows = query.scope.kind == ThreadQuery::Scope::Kind::folder ||
               (query.scope.kind == ThreadQuery::Scope::Kind::role && query.scope.folderRole == FolderRole::inbox);
  if (!query.search.isEmpty() || !shows) return {};
  std::string sql = "SELECT accountId, threadKey FROM pin";
  std::vector<Value> args;
  if (query.accountID) {
    sql += " WHERE accountId = ?";
    args.emplace_back(*query.accountID);
  }
  sql += " ORDER BY pinnedAt DESC";
  ThreadKeys keys;
  c.eachWith(sql, args, [&](const Row& row) { keys.emplace_back(row.text(0), row.text(1)); });
  if (keys.empty()) return {};
  // A copy, so the caller's query keeps its category and limit for the main list.
  ThreadQuery pinned = query;
  pinned.category.reset();
  pinned.limit = kPinnedShown;
  return summaries(c, pinned, now, &keys);
}

}  // namespace quillmere
