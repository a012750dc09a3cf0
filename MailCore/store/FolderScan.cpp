/*
 * Picks the newest conversations of a folder or role, then has only those summarized. The query's
 * scope becomes folder ids and a row condition, which drive the walk over the rows. The unread
 * filter builds its own queries from the same ids and condition, so it judges a conversation by
 * the rows the walk can list.
 */
#include <limits>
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

bool UnreadConversationFilter::contains(const std::string& accountID, const std::string& threadKey,
                                        const std::string& conversationID) {
  // The first kLookups calls each run their own query; the next one loads the whole set, and later
  // calls answer from memory.
  if (!all_ && ++lookups_ > kLookups) {
    all_.emplace();
    c_.eachWith("SELECT DISTINCT m.accountId, m.threadKey FROM message m INDEXED BY message_unread\n"
                "WHERE m.seen = 0 AND " + listedClause(),
                walk_.conditionArgs, [&](const Row& row) { all_->insert(quillmere::conversationID(row.text(0), row.text(1))); });
  }
  if (all_) return all_->count(conversationID) > 0;
  std::vector<Value> args{accountID, threadKey};
  args.insert(args.end(), walk_.conditionArgs.begin(), walk_.conditionArgs.end());
  bool found = false;
  c_.eachWith("SELECT 1 FROM message m INDEXED BY message_unread\n"
              "WHERE m.accountId = ? AND m.threadKey = ? AND m.seen = 0 AND " + listedClause() + " LIMIT 1",
              args, [&](const Row&) { found = true; });
  return found;
}

// How many conversations can pass at most: no bound until the set is loaded, then its size.
size_t UnreadConversationFilter::reachable() const {
  return all_ ? all_->size() : std::numeric_limits<size_t>::max();
}

// A pending move counts a message in its target folder. The condition comes last, so its arguments
// must be bound after any others.
std::string UnreadConversationFilter::listedClause() const {
  return "COALESCE(m.pendingFolderId, m.folderId) IN (" + joinIds(walk_.folderIDs) + ")" + walk_.condition;
}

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
  // With no folder or no room for a result, this returns before any message is read.
  if (walk.folderIDs.empty() || query.limit <= 0) return {};

  if (!byFolder && query.scope.folderRole == FolderRole::archive) {
    walk.condition = std::string(" AND ") + kArchiveDuplicateClause;
  } else if (!byFolder && query.scope.folderRole == FolderRole::inbox) {
    // With now at 1000, a message snoozed until 1000 is listed and one until 1001 is not. A folder
    // scope skips this, even for an inbox.
    walk.condition = " AND (m.snoozedUntil IS NULL OR m.snoozedUntil <= ?)";
    walk.conditionArgs.emplace_back(now.secondsSince1970);
  }
  PeopleConversations people(c);
  std::optional<UnreadConversationFilter> unread;
  if (query.unreadOnly) {
    unread.emplace(c, walk);
    walk.reachable = [&] { return unread->reachable(); };
  }
  const bool wantPeople = query.category == MailCategory::people;
  // The lambda holds locals by reference, so the walk must run before this function returns.
  // Unread is tested first, so people is asked only about conversations that passed it, and not at
  // all without a category.
  walk.acceptsConversation = [&](const NewestRowWalk::Row& row, const std::string& id) {
    if (unread && !unread->contains(row.accountID, row.threadKey, id)) return false;
    return !query.category || people.contains(row.accountID, row.threadKey, id) == wantPeople;
  };
  return walk.pick(c, query.limit);
}

}  // namespace quillmere
