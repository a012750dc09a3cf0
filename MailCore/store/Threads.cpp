/*
 * Turns list queries into conversation summaries by running the built statements on a connection.
 * Store::threads sends searches, role and folder lists and the waiting list to their own methods,
 * and lets starred and snoozed go through summaries, which first picks conversations and then
 * reads the wide columns of those. The statement pieces and the people test defined here are
 * shared between lists, and name a conversation by its account and thread key.
 */
#include <algorithm>
#include <cassert>
#include <string>
#include <vector>

#include "store/Store.h"
#include "store/KeptRead.h"
#include "store/SummaryStatement.h"
#include "store/TextLists.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

namespace {

// Reads by position, so the indexes must follow the column order of the wide summary head; the
// narrow pick has fewer columns and cannot be read with it.
ThreadSummary summaryFromRow(const Row& row) {
  ThreadSummary summary;
  summary.accountID = row.text(0);
  summary.threadKey = row.text(1);
  summary.subject = row.text(2);
  summary.snippet = row.text(3);
  summary.sender = Address{row.text(4), row.text(5)};
  summary.recipientsJSON = row.text(6);
  summary.date = Date::fromUnix(row.real(7));
  auto n = row.optionalInt64(8).value_or(0);
  // The count leaves out trash, junk and drafts, so a conversation lying wholly in the trash gives
  // 0 and is shown as 1.
  summary.messageCount = n < 2 ? 1 : static_cast<int>(n);
  summary.isUnread = row.optionalInt64(9).value_or(0) > 0;
  summary.isStarred = row.optionalInt64(10).value_or(0) > 0;
  summary.hasAttachment = row.optionalInt64(11).value_or(0) > 0;
  return summary;
}

}  // namespace

// Copies within the archive do not hide each other, as archive is not among the roles. A row with
// a NULL messageId equals nothing and is kept.
const char* const kArchiveDuplicateClause =
    "NOT EXISTS (SELECT 1 FROM message x INDEXED BY message_mid JOIN folder fx ON fx.id = COALESCE(x.pendingFolderId, "
    "x.folderId)\n"
    "            WHERE x.accountId = m.accountId AND x.messageId = m.messageId AND x.id != m.id\n"
    "              AND fx.role IN ('inbox', 'sent', 'drafts', 'trash', 'junk'))";

const char* const kPeopleSetStatement =
    "SELECT DISTINCT accountId, threadKey FROM message INDEXED BY message_person\n"
    "WHERE automated = 0 AND fromEmail NOT IN (SELECT address FROM account)";

std::string conversationID(const std::string& accountID, const std::string& threadKey) { return accountID + "|" + threadKey; }

namespace {

// "(?, ?), (?, ?), ..." for `count` pairs.
std::string pairPlaceholders(size_t count) {
  std::string pairs;
  for (size_t i = 0; i < count; ++i) pairs += i ? ", (?, ?)" : "(?, ?)";
  return pairs;
}

}  // namespace

std::vector<ThreadSummary> summaryRows(Connection& c, const SummaryStatement& statement) {
  std::vector<ThreadSummary> rows;
  c.eachWith(statement.sql, statement.args, [&](const Row& row) { rows.push_back(summaryFromRow(row)); });
  return rows;
}

std::string keyedClause(size_t count) {
  // SQLite 3.40 scans the whole (accountId, threadKey) index for "IN (VALUES
  // ...)"; selecting the columns of the VALUES list gives the same rows
  // through one index lookup per key.
  return "(m.accountId, m.threadKey) IN (SELECT column1, column2 FROM (VALUES " + pairPlaceholders(count) + "))";
}

std::string keyedClauseAsWritten(size_t count) {
  return "(m.accountId, m.threadKey) IN (VALUES " + pairPlaceholders(count) + ")";
}

// The condition is inserted without brackets before AND, so one with OR must bring its own. args
// hold the condition's values, and the account is bound after them.
std::vector<std::int64_t> folderIDsWhere(Connection& c, const std::string& condition, std::vector<Value> args,
                                         const std::optional<std::string>& accountID) {
  std::string sql = "SELECT id FROM folder WHERE " + condition;
  if (accountID) {
    sql += " AND accountId = ?";
    args.emplace_back(*accountID);
  }
  std::vector<std::int64_t> ids;
  c.eachWith(sql, args, [&](const Row& row) { ids.push_back(row.int64(0)); });
  return ids;
}

// Without keys it calls itself once with the picked ones. The limit is applied both times, but the
// second statement sees no more conversations than the first let through, so it cuts nothing.
std::vector<ThreadSummary> Store::summaries(Connection& c, const ThreadQuery& query, Date now, const ThreadKeys* keys) {
  assert(!keys || !keys->empty());  // a keyed statement over no keys is not valid SQL
  if (keys) return summaryRows(c, summaryStatement(query, now, keys, ClauseForm::perConversation));
  // Pick the conversations first, then read the wide columns of those only.
  // Both steps apply the same filters, so the rows are those of the single
  // statement.
  ThreadKeys picked;
  auto pick = conversationPickStatement(query, now);
  c.eachWith(pick.sql, pick.args, [&](const Row& row) { picked.emplace_back(row.text(0), row.text(1)); });
  if (picked.empty()) return {};
  return summaries(c, query, now, &picked);
}

// Only the category is dropped. Scope and the other filters stay, because the sums and the newest
// row must still come from listed rows alone.
std::vector<ThreadSummary> Store::walkedSummaries(Connection& c, const ThreadQuery& query, Date now, const ThreadKeys& picked) {
  if (picked.empty()) return {};
  ThreadQuery keyed = query;
  keyed.category.reset();  // the walk applied the people filter already
  return summaries(c, keyed, now, &picked);
}

std::vector<ThreadSummary> Store::summariesAsWritten(Connection& c, const ThreadQuery& query, Date now, const ThreadKeys* keys) {
  return summaryRows(c, summaryStatement(query, now, keys, ClauseForm::asWritten));
}

namespace {

std::set<std::string> peopleSet(Connection& c) {
  std::set<std::string> people;
  c.each(kPeopleSetStatement, [&](const Row& row) { people.insert(conversationID(row.text(0), row.text(1))); });
  return people;
}

}  // namespace

// The first 2000 calls each make one lookup; call 2001 reads the whole set, and later ones only
// search it. The conversationID argument must have the account|thread form of the set's entries,
// or it is not found there.
bool PeopleConversations::contains(const std::string& accountID, const std::string& threadKey,
                                   const std::string& conversationID) {
  if (!all_ && ++lookups_ > kLookups) all_ = peopleSet(c_);
  if (all_) return all_->count(conversationID) > 0;
  return c_.int64("SELECT 1 FROM message INDEXED BY message_person WHERE accountId = ? AND threadKey = ? AND "
                  "automated = 0 AND fromEmail NOT IN (SELECT address FROM account) LIMIT 1",
                  accountID, threadKey)
      .has_value();
}

std::set<std::string> Store::peopleThreadIDs(Connection& c) { return peopleSet(c); }

std::set<std::string> Store::peopleThreadIDs() { return *sharedPeopleThreadIDs(); }

std::shared_ptr<const std::set<std::string>> Store::sharedPeopleThreadIDs() {
  // Taken before the read: if a commit lands in between, a newer set is kept under the older
  // number, rather than an older set under the newer one.
  const std::uint64_t commits = writer().commitCount();
  // Without people_ each call reads the set anew.
  if (people_) {
    if (auto kept = people_->find(commits)) return *kept;
  }
  auto people = std::make_shared<const std::set<std::string>>(writer().read([](Connection& c) { return peopleThreadIDs(c); }));
  if (people_) people_->keep(commits, people);
  return people;
}

std::vector<ThreadSummary> Store::threads(Connection& c, const ThreadQuery& query, Date now) {
  if (!query.search.isEmpty()) return searchThreads(c, query, now);
  switch (query.scope.kind) {
    case ThreadQuery::Scope::Kind::role:
    case ThreadQuery::Scope::Kind::folder:
      return folderThreads(c, query, now);
    case ThreadQuery::Scope::Kind::starred:
    case ThreadQuery::Scope::Kind::snoozed:
      return summaries(c, query, now, nullptr);
    case ThreadQuery::Scope::Kind::waiting:
      return waitingThreads(c, query, now);
  }
  return {};
}

// Runs the whole list in one read block, since a list may take several statements, such as a pick
// followed by the wide read.
std::vector<ThreadSummary> Store::threads(const ThreadQuery& query, Date now) {
  return writer().read([&](Connection& c) { return threads(c, query, now); });
}

}  // namespace quillmere
