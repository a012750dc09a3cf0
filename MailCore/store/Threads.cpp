#include <algorithm>
#include <string>
#include <vector>

#include "store/Store.h"
#include "store/TextLists.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

namespace {

// The head of the summary statement: one row per conversation, with the
// columns of the row holding its newest listed date (SQLite's rule for plain
// columns beside a single MAX).
constexpr const char* kSummaryHead =
    "SELECT m.accountId, m.threadKey, m.subject, m.snippet, m.fromName, m.fromEmail, m.toJSON, MAX(m.date) AS latest,\n"
    "       (SELECT COUNT(DISTINCT x.messageId) FROM message x INDEXED BY message_thread JOIN folder fx ON fx.id = "
    "COALESCE(x.pendingFolderId, x.folderId)\n"
    "         WHERE x.accountId = m.accountId AND x.threadKey = m.threadKey AND fx.role NOT IN ('trash', 'junk', 'drafts')) "
    "AS n,\n"
    "       SUM(m.seen = 0) AS unread, SUM(m.flagged) AS starred, SUM(m.hasAttachment) AS attached\n"
    "FROM ";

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
  summary.messageCount = n < 2 ? 1 : static_cast<int>(n);
  summary.isUnread = row.optionalInt64(9).value_or(0) > 0;
  summary.isStarred = row.optionalInt64(10).value_or(0) > 0;
  summary.hasAttachment = row.optionalInt64(11).value_or(0) > 0;
  return summary;
}

}  // namespace

const char* const kArchiveDuplicateClause =
    "NOT EXISTS (SELECT 1 FROM message x INDEXED BY message_mid JOIN folder fx ON fx.id = COALESCE(x.pendingFolderId, "
    "x.folderId)\n"
    "            WHERE x.accountId = m.accountId AND x.messageId = m.messageId AND x.id != m.id\n"
    "              AND fx.role IN ('inbox', 'sent', 'drafts', 'trash', 'junk'))";

const char* const kPeopleSetStatement =
    "SELECT DISTINCT accountId, threadKey FROM message INDEXED BY message_person\n"
    "WHERE automated = 0 AND fromEmail NOT IN (SELECT address FROM account)";

std::string conversationID(const std::string& accountID, const std::string& threadKey) { return accountID + "|" + threadKey; }

std::string keyedClause(size_t count) {
  // SQLite 3.40 scans the whole (accountId, threadKey) index for "IN (VALUES
  // ...)"; selecting the columns of the VALUES list gives the same rows
  // through one index lookup per key.
  std::string clause = "(m.accountId, m.threadKey) IN (SELECT column1, column2 FROM (VALUES ";
  for (size_t i = 0; i < count; ++i) clause += i ? ", (?, ?)" : "(?, ?)";
  return clause + "))";
}

std::string keyedClauseAsWritten(size_t count) {
  std::string clause = "(m.accountId, m.threadKey) IN (VALUES ";
  for (size_t i = 0; i < count; ++i) clause += i ? ", (?, ?)" : "(?, ?)";
  return clause + ")";
}

std::vector<ThreadSummary> Store::summaries(Connection& c, const ThreadQuery& query, Date now, const ThreadKeys* keys) {
  std::vector<std::string> clauses;
  std::vector<Value> args;
  const double nowSeconds = now.secondsSince1970;
  const bool searching = !query.search.isEmpty();

  if (!searching) {
    switch (query.scope.kind) {
      case ThreadQuery::Scope::Kind::role:
        clauses.push_back("f.role = ?");
        args.emplace_back(std::string(rawValue(query.scope.folderRole)));
        if (query.scope.folderRole == FolderRole::inbox) {
          clauses.push_back("(m.snoozedUntil IS NULL OR m.snoozedUntil <= ?)");
          args.emplace_back(nowSeconds);
        } else if (query.scope.folderRole == FolderRole::archive) {
          clauses.push_back(kArchiveDuplicateClause);
        }
        break;
      case ThreadQuery::Scope::Kind::folder:
        clauses.push_back("f.id = ?");
        args.emplace_back(query.scope.folderID);
        break;
      case ThreadQuery::Scope::Kind::starred:
        clauses.push_back("m.flagged = 1 AND f.role NOT IN ('trash', 'junk')");
        break;
      case ThreadQuery::Scope::Kind::snoozed:
        clauses.push_back("m.snoozedUntil > ?");
        args.emplace_back(nowSeconds);
        break;
      case ThreadQuery::Scope::Kind::waiting:
        clauses.push_back("f.role = 'sent'");
        break;
    }
  } else {
    const SearchQuery& search = query.search;
    if (search.role) {
      clauses.push_back("f.role = ?");
      args.emplace_back(std::string(rawValue(*search.role)));
    } else {
      clauses.push_back("f.role NOT IN ('trash', 'junk')");
    }
    if (auto match = search.ftsMatch()) {
      clauses.push_back("m.id IN (SELECT rowid FROM message_fts WHERE message_fts MATCH ?)");
      args.emplace_back(*match);
    }
    if (search.hasAttachment) clauses.push_back("m.hasAttachment = 1");
    if (search.isUnread) clauses.push_back("m.seen = 0");
    if (search.isStarred) clauses.push_back("m.flagged = 1");
    if (search.before) {
      clauses.push_back("m.date < ?");
      args.emplace_back(search.before->secondsSince1970);
    }
    if (search.after) {
      clauses.push_back("m.date >= ?");
      args.emplace_back(search.after->secondsSince1970);
    }
    if (search.account) {
      clauses.push_back("m.accountId IN (SELECT id FROM account WHERE name LIKE ? OR address LIKE ?)");
      args.emplace_back("%" + *search.account + "%");
      args.emplace_back("%" + *search.account + "%");
    }
  }

  if (query.accountID) {
    clauses.push_back("m.accountId = ?");
    args.emplace_back(*query.accountID);
  }
  if (query.category == MailCategory::people) {
    clauses.push_back(
        "(m.accountId, m.threadKey) IN (SELECT accountId, threadKey FROM message INDEXED BY message_person WHERE automated = 0 "
        "AND fromEmail NOT IN (SELECT address FROM account))");
  } else if (query.category == MailCategory::updates) {
    clauses.push_back(
        "NOT EXISTS (SELECT 1 FROM message h INDEXED BY message_person WHERE h.accountId = m.accountId AND h.threadKey = "
        "m.threadKey AND h.automated = 0 AND h.fromEmail NOT IN (SELECT address FROM account))");
  }
  if (query.unreadOnly && !searching) {
    clauses.push_back(
        "(m.accountId, m.threadKey) IN (SELECT accountId, threadKey FROM message INDEXED BY message_unread WHERE seen = 0)");
  }
  if (keys) {
    clauses.push_back(keyedClause(keys->size()));
    for (const auto& [accountID, threadKey] : *keys) {
      args.emplace_back(accountID);
      args.emplace_back(threadKey);
    }
  }

  std::vector<std::string> having;
  if (query.unreadOnly) having.push_back("unread > 0");
  if (query.starredOnly) having.push_back("starred > 0");
  if (query.attachmentsOnly) having.push_back("attached > 0");
  std::string groupFilter = having.empty() ? "" : "HAVING " + joined(having, " AND ");

  std::string sql = kSummaryHead;
  sql += keys ? "message m INDEXED BY message_thread" : "message m";
  sql += " JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\nWHERE ";
  sql += joined(clauses, " AND ");
  sql += "\nGROUP BY m.accountId, m.threadKey\n";
  sql += groupFilter;
  sql += "\nORDER BY latest DESC, m.accountId, m.threadKey LIMIT ?";
  // A negative limit would mean no limit at all to SQLite.
  args.emplace_back(static_cast<std::int64_t>(std::max(query.limit, 0)));

  std::vector<ThreadSummary> rows;
  c.eachWith(sql, args, [&](const Row& row) { rows.push_back(summaryFromRow(row)); });
  return rows;
}

std::set<std::string> Store::peopleThreadIDs(Connection& c) {
  std::set<std::string> people;
  c.each(kPeopleSetStatement, [&](const Row& row) { people.insert(conversationID(row.text(0), row.text(1))); });
  return people;
}

std::set<std::string> Store::peopleThreadIDs() {
  return writer().read([](Connection& c) { return peopleThreadIDs(c); });
}

std::vector<ThreadSummary> Store::threads(Connection& c, const ThreadQuery& query, Date now) {
  if (!query.search.isEmpty()) return summaries(c, query, now, nullptr);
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

std::vector<ThreadSummary> Store::threads(const ThreadQuery& query, Date now) {
  return writer().read([&](Connection& c) { return threads(c, query, now); });
}

}  // namespace quillmere
