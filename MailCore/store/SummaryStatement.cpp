/*
 * Builds the SQL text and bound values of the grouped conversation lists and runs nothing itself.
 * A query goes through filterOf, which turns scope, search, split and keys into WHERE clauses and
 * a HAVING text, then through assemble, which sets them between a fixed head and the shared
 * grouping, order and limit. Values are bound by position, so clauses with question marks and
 * their values must be added in the same order. The wide statement and the narrow pick share these
 * filters, so one can choose rows for the other.
 */
#include "store/SummaryStatement.h"

#include <algorithm>

#include "store/IdList.h"
#include "store/TextLists.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Value;

namespace {

// One row per conversation, with the columns of the row holding its newest
// listed date (SQLite's rule for plain columns beside a single MAX).
constexpr const char* kSummaryHead =
    "SELECT m.accountId, m.threadKey, m.subject, m.snippet, m.fromName, m.fromEmail, m.toJSON, MAX(m.date) AS latest,\n"
    "       (SELECT COUNT(DISTINCT x.messageId) FROM message x INDEXED BY message_thread JOIN folder fx ON fx.id = "
    "COALESCE(x.pendingFolderId, x.folderId)\n"
    "         WHERE x.accountId = m.accountId AND x.threadKey = m.threadKey AND fx.role NOT IN ('trash', 'junk', 'drafts')) "
    "AS n,\n"
    "       SUM(m.seen = 0) AS unread, SUM(m.flagged) AS starred, SUM(m.hasAttachment) AS attached\n"
    "FROM ";

// The names latest, unread, starred and attached must match those of the wide head, since the
// shared HAVING and ORDER BY use them.
constexpr const char* kPickHead =
    "SELECT m.accountId, m.threadKey, MAX(m.date) AS latest,\n"
    "       SUM(m.seen = 0) AS unread, SUM(m.flagged) AS starred, SUM(m.hasAttachment) AS attached\n"
    "FROM ";

constexpr const char* kPeopleSet =
    "(m.accountId, m.threadKey) IN (SELECT accountId, threadKey FROM message INDEXED BY message_person WHERE automated = 0 "
    "AND fromEmail NOT IN (SELECT address FROM account))";
constexpr const char* kPeopleLookup =
    "EXISTS (SELECT 1 FROM message p INDEXED BY message_person WHERE p.accountId = m.accountId AND p.threadKey = m.threadKey "
    "AND p.automated = 0 AND p.fromEmail NOT IN (SELECT address FROM account))";
// Only narrows the rows early, as the unseen message may lie in any folder. A conversation whose
// one unseen message is in the trash passes this in an inbox list, but its unread sum there is 0
// and HAVING drops it.
constexpr const char* kUnreadSet =
    "(m.accountId, m.threadKey) IN (SELECT accountId, threadKey FROM message INDEXED BY message_unread WHERE seen = 0)";
constexpr const char* kUnreadLookup =
    "EXISTS (SELECT 1 FROM message u INDEXED BY message_unread WHERE u.accountId = m.accountId AND u.threadKey = m.threadKey "
    "AND u.seen = 0)";
constexpr const char* kMatchSet = "m.id IN (SELECT rowid FROM message_fts WHERE message_fts MATCH ?)";
// The unary plus keeps SQLite from seeking every listed conversation once
// per matching row id; the match is then read once and probed.
constexpr const char* kMatchProbe = "+m.id IN (SELECT rowid FROM message_fts WHERE message_fts MATCH ?)";

// The clauses are joined with AND, and args follow their question marks from left to right.
// groupFilter comes later in the statement and holds no question mark.
struct Filter {
  std::vector<std::string> clauses;
  std::vector<Value> args;
  std::string groupFilter;
};

}  // namespace

RowFilter searchRowFilter(const ThreadQuery& query) {
  RowFilter filter;
  const SearchQuery& search = query.search;
  if (search.hasAttachment) filter.clauses.push_back("m.hasAttachment = 1");
  if (search.isUnread) filter.clauses.push_back("m.seen = 0");
  if (search.isStarred) filter.clauses.push_back("m.flagged = 1");
  // The dates form a half-open range: with after at 100 and before at 200, a row dated 100 passes
  // and one dated 200 does not.
  if (search.before) {
    filter.clauses.push_back("m.date < ?");
    filter.args.emplace_back(search.before->secondsSince1970);
  }
  if (search.after) {
    filter.clauses.push_back("m.date >= ?");
    filter.args.emplace_back(search.after->secondsSince1970);
  }
  if (search.account) {
    // The typed text is a pattern on purpose: % and _ act as wildcards.
    filter.clauses.push_back("m.accountId IN (SELECT id FROM account WHERE name LIKE ? OR address LIKE ?)");
    // Bound twice, once for the name and once for the address; work becomes %work% and also finds
    // homework.
    filter.args.emplace_back("%" + *search.account + "%");
    filter.args.emplace_back("%" + *search.account + "%");
  }
  if (query.accountID) {
    filter.clauses.push_back("m.accountId = ?");
    filter.args.emplace_back(*query.accountID);
  }
  return filter;
}

namespace {

Filter filterOf(const ThreadQuery& query, Date now, const ConversationKeys* keys, ClauseForm form,
               const std::vector<std::int64_t>* matchedRows) {
  Filter filter;
  auto& clauses = filter.clauses;
  auto& args = filter.args;
  const bool perConversation = form == ClauseForm::perConversation;
  const double nowSeconds = now.secondsSince1970;
  const bool searching = !query.search.isEmpty();

  if (!searching) {
    switch (query.scope.kind) {
      case ThreadQuery::Scope::Kind::role:
        clauses.push_back("f.role = ?");
        args.emplace_back(std::string(rawValue(query.scope.folderRole)));
        if (query.scope.folderRole == FolderRole::inbox) {
          // A snooze that ends exactly now counts as over. The snoozed scope asks for a strictly
          // later time, so no row is in both lists at the same moment.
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
        // A sent row is only the first condition of this list; whether a later reply exists is not
        // tested here.
        clauses.push_back("f.role = 'sent'");
        break;
    }
    if (query.accountID) {
      clauses.push_back("m.accountId = ?");
      args.emplace_back(*query.accountID);
    }
  } else {
    const SearchQuery& search = query.search;
    if (search.role) {
      clauses.push_back("f.role = ?");
      args.emplace_back(std::string(rawValue(*search.role)));
    } else {
      clauses.push_back("f.role NOT IN ('trash', 'junk')");
    }
    // The listed ids replace the match only if the search has a full-text expression. They are
    // written into the text itself, so this branch binds no value.
    if (matchedRows && search.ftsMatch()) {
      // A filter, not a seek: as a seek SQLite probes every keyed
      // conversation once per listed id (300 × 1,500 probes for a common word).
      clauses.push_back("+m.id IN (" + joinIds(*matchedRows) + ")");
    } else if (auto match = search.ftsMatch()) {
      clauses.push_back(perConversation ? kMatchProbe : kMatchSet);
      args.emplace_back(*match);
    }
    auto rows = searchRowFilter(query);
    clauses.insert(clauses.end(), rows.clauses.begin(), rows.clauses.end());
    args.insert(args.end(), rows.args.begin(), rows.args.end());
  }
  if (query.category == MailCategory::people) {
    clauses.push_back(perConversation ? kPeopleLookup : kPeopleSet);
  } else if (query.category == MailCategory::updates) {
    // One message from a person is enough to keep a conversation out of updates. This lookup
    // serves both clause forms.
    clauses.push_back(
        "NOT EXISTS (SELECT 1 FROM message h INDEXED BY message_person WHERE h.accountId = m.accountId AND h.threadKey = "
        "m.threadKey AND h.automated = 0 AND h.fromEmail NOT IN (SELECT address FROM account))");
  }
  if (query.unreadOnly && !searching) clauses.push_back(perConversation ? kUnreadLookup : kUnreadSet);
  if (keys) {
    clauses.push_back(perConversation ? keyedClause(keys->size()) : keyedClauseAsWritten(keys->size()));
    // Two values per key, in the order of the clause's columns: 300 keys add 600 values.
    for (const auto& [accountID, threadKey] : *keys) {
      args.emplace_back(accountID);
      args.emplace_back(threadKey);
    }
  }

  std::vector<std::string> having;
  // Tested on the group, not the row: with three listed messages of which one is unseen, the
  // conversation stays and still shows its newest message, even when that one is read.
  if (query.unreadOnly) having.push_back("unread > 0");
  if (query.starredOnly) having.push_back("starred > 0");
  if (query.attachmentsOnly) having.push_back("attached > 0");
  filter.groupFilter = having.empty() ? "" : "HAVING " + joined(having, " AND ");
  return filter;
}

// filterOf adds at least one clause on each path, so WHERE is never left empty.
SummaryStatement assemble(const char* head, const char* source, Filter filter, int limit) {
  SummaryStatement statement;
  statement.sql = head;
  statement.sql += source;
  statement.sql += " JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\nWHERE ";
  statement.sql += joined(filter.clauses, " AND ");
  statement.sql += "\nGROUP BY m.accountId, m.threadKey\n";
  statement.sql += filter.groupFilter;
  // Account and thread key break ties between equal dates, so the limit cuts at the same place
  // whenever the same rows are grouped.
  statement.sql += "\nORDER BY latest DESC, m.accountId, m.threadKey LIMIT ?";
  statement.args = std::move(filter.args);
  // A negative limit would mean no limit at all to SQLite.
  statement.args.emplace_back(static_cast<std::int64_t>(std::max(limit, 0)));
  return statement;
}

}  // namespace


SummaryStatement summaryStatement(const ThreadQuery& query, Date now, const ConversationKeys* keys, ClauseForm form,
                                  const std::vector<std::int64_t>* matchedRows) {
  // INDEXED BY is a demand: SQLite refuses the statement if it cannot use message_thread, so that
  // index must stay in the schema.
  return assemble(kSummaryHead, keys ? "message m INDEXED BY message_thread" : "message m",
                  filterOf(query, now, keys, form, matchedRows), query.limit);
}

SummaryStatement conversationPickStatement(const ThreadQuery& query, Date now) {
  return assemble(kPickHead, "message m", filterOf(query, now, nullptr, ClauseForm::asWritten, nullptr), query.limit);
}

}  // namespace quillmere
