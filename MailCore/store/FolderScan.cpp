#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "store/IdList.h"
#include "store/Store.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

namespace {

struct ScannedRow {
  std::int64_t id;
  std::string accountID;
  std::string threadKey;
  double date;
};

ScannedRow scannedFromRow(const Row& row) { return {row.int64(0), row.text(1), row.text(2), row.real(3)}; }

}  // namespace

// Walks the folders' newest rows through (folderId, date) until `limit`
// conversations are found, then aggregates only those. Widens the window
// fourfold while a full window may have hidden older conversations.
// Conversations outside the unread or people filter are passed over during
// the walk; only the starred and attachment filters, which need every
// listed row of a conversation, go to the summary query.
std::vector<ThreadSummary> Store::folderThreads(Connection& c, const ThreadQuery& query, Date now) {
  if (query.starredOnly || query.attachmentsOnly) return summaries(c, query, now, nullptr);
  const bool byFolder = query.scope.kind == ThreadQuery::Scope::Kind::folder;
  std::string folderSQL = std::string("SELECT id FROM folder WHERE ") + (byFolder ? "id = ?" : "role = ?");
  std::vector<Value> folderArgs{byFolder ? Value(query.scope.folderID) : Value(std::string(rawValue(query.scope.folderRole)))};
  if (query.accountID) {
    folderSQL += " AND accountId = ?";
    folderArgs.emplace_back(*query.accountID);
  }
  std::vector<std::int64_t> folderIDs;
  c.eachWith(folderSQL, folderArgs, [&](const Row& row) { folderIDs.push_back(row.int64(0)); });
  if (folderIDs.empty() || query.limit <= 0) return {};

  std::string extra;
  std::vector<Value> extraArgs;
  if (!byFolder && query.scope.folderRole == FolderRole::archive) {
    extra = std::string(" AND ") + kArchiveDuplicateClause;
  } else if (!byFolder && query.scope.folderRole == FolderRole::inbox) {
    extra = " AND (m.snoozedUntil IS NULL OR m.snoozedUntil <= ?)";
    extraArgs.emplace_back(now.secondsSince1970);
  }
  const std::string idList = joinIds(folderIDs);
  std::optional<std::set<std::string>> people;
  if (query.category) people = peopleThreadIDs(c);
  const bool wantPeople = query.category == MailCategory::people;
  // Conversations with an unseen listed row, from the unseen-row index.
  std::optional<std::set<std::string>> unread;
  if (query.unreadOnly) {
    unread.emplace();
    c.eachWith("SELECT DISTINCT m.accountId, m.threadKey FROM message m INDEXED BY message_unread\n"
               "WHERE m.seen = 0 AND COALESCE(m.pendingFolderId, m.folderId) IN (" + idList + ")" + extra,
               extraArgs, [&](const Row& row) { unread->insert(conversationID(row.text(0), row.text(1))); });
    if (unread->empty()) return {};
  }
  const std::string windowSQL = "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m INDEXED BY message_folder_date\n"
                                "WHERE m.folderId = ? AND m.pendingFolderId IS NULL" + extra + "\nORDER BY m.date DESC LIMIT ?";
  const std::string pendingSQL =
      "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m WHERE m.pendingFolderId IN (" + idList + ")" + extra;

  const size_t limit = static_cast<size_t>(query.limit);
  std::set<std::string> seen;
  ThreadKeys picked;
  std::int64_t window = std::max<std::int64_t>(300, 3 * static_cast<std::int64_t>(query.limit));
  while (true) {
    std::vector<ScannedRow> rows;
    double floor = -std::numeric_limits<double>::infinity();
    for (auto folderID : folderIDs) {
      std::vector<Value> args{folderID};
      args.insert(args.end(), extraArgs.begin(), extraArgs.end());
      args.emplace_back(window);
      std::int64_t returned = 0;
      double last = 0;
      c.eachWith(windowSQL, args, [&](const Row& row) {
        rows.push_back(scannedFromRow(row));
        last = rows.back().date;
        ++returned;
      });
      if (window != 0 && returned == window) floor = std::max(floor, last);
    }
    c.eachWith(pendingSQL, extraArgs, [&](const Row& row) { rows.push_back(scannedFromRow(row)); });
    std::sort(rows.begin(), rows.end(), [](const ScannedRow& a, const ScannedRow& b) {
      return a.date != b.date ? a.date > b.date : a.id > b.id;
    });
    for (const auto& row : rows) {
      if (row.date < floor) continue;
      std::string id = conversationID(row.accountID, row.threadKey);
      if (!seen.insert(id).second) continue;
      if (people && people->count(id) != static_cast<size_t>(wantPeople)) continue;
      if (unread && !unread->count(id)) continue;
      picked.emplace_back(row.accountID, row.threadKey);
      if (picked.size() >= limit) break;
    }
    if (picked.size() >= limit || floor == -std::numeric_limits<double>::infinity()) break;
    // Every unread conversation is placed: wider windows would find no other.
    if (unread && picked.size() >= unread->size()) break;
    window *= 4;
  }
  if (picked.empty()) return {};
  ThreadQuery keyed = query;
  keyed.category.reset();  // the walk applied the people filter already
  return summaries(c, keyed, now, &picked);
}

}  // namespace quillmere
