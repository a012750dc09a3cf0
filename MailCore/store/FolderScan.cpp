#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/IdList.h"
#include "store/NewestRowWalk.h"
#include "store/Store.h"
#include "store/ThreadStatements.h"

namespace quillmere {

using sql::Connection;
using sql::Row;
using sql::Value;

// Walks the folders' newest rows until `limit` conversations are found, then
// aggregates only those. Conversations outside the unread or people filter
// are passed over during the walk; only the starred and attachment filters,
// which need every listed row of a conversation, go to the summary query.
std::vector<ThreadSummary> Store::folderThreads(Connection& c, const ThreadQuery& query, Date now) {
  if (query.starredOnly || query.attachmentsOnly) return summaries(c, query, now, nullptr);
  return walkedSummaries(c, query, now, pickFolderConversations(c, query, now));
}

ConversationKeys pickFolderConversations(Connection& c, const ThreadQuery& query, Date now) {
  const bool byFolder = query.scope.kind == ThreadQuery::Scope::Kind::folder;
  NewestRowWalk walk;
  walk.folderIDs = folderIDsWhere(c, byFolder ? "id = ?" : "role = ?",
                                  {byFolder ? Value(query.scope.folderID) : Value(std::string(rawValue(query.scope.folderRole)))},
                                  query.accountID);
  if (walk.folderIDs.empty() || query.limit <= 0) return {};

  if (!byFolder && query.scope.folderRole == FolderRole::archive) {
    walk.condition = std::string(" AND ") + kArchiveDuplicateClause;
  } else if (!byFolder && query.scope.folderRole == FolderRole::inbox) {
    walk.condition = " AND (m.snoozedUntil IS NULL OR m.snoozedUntil <= ?)";
    walk.conditionArgs.emplace_back(now.secondsSince1970);
  }
  PeopleConversations people(c);
  // Conversations with an unseen listed row, from the unseen-row index.
  std::optional<std::set<std::string>> unread;
  if (query.unreadOnly) {
    unread.emplace();
    c.eachWith("SELECT DISTINCT m.accountId, m.threadKey FROM message m INDEXED BY message_unread\n"
               "WHERE m.seen = 0 AND COALESCE(m.pendingFolderId, m.folderId) IN (" + joinIds(walk.folderIDs) + ")" + walk.condition,
               walk.conditionArgs, [&](const Row& row) { unread->insert(conversationID(row.text(0), row.text(1))); });
    if (unread->empty()) return {};
    walk.reachable = unread->size();
  }
  const bool wantPeople = query.category == MailCategory::people;
  walk.acceptsConversation = [&](const NewestRowWalk::Row& row, const std::string& id) {
    if (unread && unread->count(id) == 0) return false;
    return !query.category || people.contains(row.accountID, row.threadKey, id) == wantPeople;
  };
  return walk.pick(c, query.limit);
}

}  // namespace quillmere
