#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/NewestRowWalk.h"
#include "store/Store.h"
#include "store/TextLists.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

namespace {

// Grouping reads every matching row from the table, about a page apiece
// once they scatter; the walk reads the folders' (folderId, date) index
// alone, some eighty rows a page, and for matches spread over time passes
// about limit × messages / matches rows before the list is full. The walk
// is taken when that is below this many index rows per matching row (well
// under eighty: matches gather in conversations, and in time).
constexpr size_t kWalkedRowsPerMatch = 16;

}  // namespace

// Grouping a match reads every matching row; for a word that much of the
// mail holds, that is nearly the whole table, while the newest rows of the
// searched folders already hold the first conversations of the list. Such
// searches, and any whose walk is expected to be the cheaper read, walk
// those rows (as the folder lists do) and keep the matching ones. Conversation-wide filters (unread, starred, attachments) need every
// row of a conversation and always go to the summary query.
std::vector<ThreadSummary> Store::searchThreads(Connection& c, const ThreadQuery& query, Date now, SearchPlan plan) {
  auto match = query.search.ftsMatch();
  if (!match || query.unreadOnly || query.starredOnly || query.attachmentsOnly || query.limit <= 0) {
    return summaries(c, query, now, nullptr);
  }
  // The matching row ids as one bit per id: a common word matches most of
  // the mail, and the walk asks about every row it reads.
  const auto highest = std::max<std::int64_t>(0, c.int64("SELECT MAX(id) FROM message").value_or(0));
  std::vector<bool> matched(static_cast<size_t>(highest) + 1, false);
  size_t matchCount = 0;
  c.eachInt64("SELECT rowid FROM message_fts WHERE message_fts MATCH ?", [&](std::int64_t id) {
    if (id < 0 || id > highest) return;  // a text row without its message
    matched[static_cast<size_t>(id)] = true;
    ++matchCount;
  }, *match);
  auto isMatched = [&](std::int64_t id) { return id >= 0 && id <= highest && matched[static_cast<size_t>(id)]; };
  // The highest row id stands in for the number of messages.
  const size_t expectedWalk = static_cast<size_t>(query.limit) * static_cast<size_t>(highest);
  if (plan == SearchPlan::chosen && expectedWalk > matchCount * matchCount * kWalkedRowsPerMatch)
    return summaries(c, query, now, nullptr);

  NewestRowWalk walk;
  if (query.search.role) {
    walk.folderIDs = folderIDsWhere(c, "role = ?", {std::string(rawValue(*query.search.role))}, query.accountID);
  } else {
    walk.folderIDs = folderIDsWhere(c, "role NOT IN ('trash', 'junk')", {}, query.accountID);
  }
  if (walk.folderIDs.empty()) return {};

  auto rows = searchRowFilter(query);
  if (!rows.clauses.empty()) walk.condition = " AND " + joined(rows.clauses, " AND ");
  walk.conditionArgs = std::move(rows.args);
  walk.acceptsRow = isMatched;
  PeopleConversations people(c);
  const bool wantPeople = query.category == MailCategory::people;
  walk.acceptsConversation = [&](const NewestRowWalk::Row& row, const std::string& id) {
    return !query.category || people.contains(row.accountID, row.threadKey, id) == wantPeople;
  };

  auto picked = walk.pick(c, query.limit);
  if (picked.empty()) return {};
  // The summary names the picked conversations' matching rows by id:
  // matching the expression again would read every match a second time.
  std::vector<Value> keyArgs;
  for (const auto& [accountID, threadKey] : picked) {
    keyArgs.emplace_back(accountID);
    keyArgs.emplace_back(threadKey);
  }
  std::vector<std::int64_t> matchedRows;
  c.eachWith("SELECT m.id FROM message m INDEXED BY message_thread WHERE " + keyedClause(picked.size()), keyArgs,
             [&](const Row& row) {
               if (isMatched(row.int64(0))) matchedRows.push_back(row.int64(0));
             });
  ThreadQuery keyed = query;
  keyed.category.reset();  // the walk applied the people filter already
  return summaryRows(c, summaryStatement(keyed, now, &picked, ClauseForm::perConversation, &matchedRows));
}

}  // namespace quillmere
