#include "store/NewestRowWalk.h"

#include <algorithm>
#include <unordered_set>

#include "store/IdList.h"
#include "store/ThreadStatements.h"

namespace quillmere {

namespace {

constexpr std::int64_t kFirstChunk = 32;
constexpr std::int64_t kLargestChunk = 4096;

// Newest first; the row id settles equal dates.
bool isNewer(const NewestRowWalk::Row& a, const NewestRowWalk::Row& b) {
  return a.date != b.date ? a.date > b.date : a.id > b.id;
}

}  // namespace

ConversationKeys NewestRowWalk::pick(sql::Connection& c, int limit) const {
  ConversationKeys picked;
  if (limit <= 0 || folderIDs.empty()) return picked;
  const std::string chunkSQL = "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m INDEXED BY message_folder_date\n"
                               "WHERE m.folderId = ? AND m.pendingFolderId IS NULL" + condition +
                               " AND (m.date, m.id) < (?, ?)\nORDER BY m.date DESC, m.id DESC LIMIT ?";
  const std::string pendingSQL = "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m WHERE m.pendingFolderId IN (" +
                                 joinIds(folderIDs) + ")" + condition;
  auto rowOf = [](const sql::Row& row) { return Row{row.int64(0), row.text(1), row.text(2), row.real(3)}; };

  // One source per folder, read in chunks that grow, each starting below
  // the last row read; the rows moved into the folders locally are one
  // more source, read whole.
  struct Source {
    std::int64_t folderID = 0;
    std::vector<Row> rows;
    size_t next = 0;
    std::int64_t chunk = kFirstChunk;
    bool isDone = false;
  };
  // Folders without a row cost a statement each to find empty, and every
  // step of the merge looks at every source: with a thousand folders, most
  // of them empty, one statement names the folders that hold rows.
  std::vector<std::int64_t> filled;
  c.each("SELECT f.id FROM folder f WHERE f.id IN (" + joinIds(folderIDs) +
             ")\nAND EXISTS (SELECT 1 FROM message m INDEXED BY message_folder_date WHERE m.folderId = f.id)",
         [&](const sql::Row& row) { filled.push_back(row.int64(0)); });
  std::vector<Source> sources(filled.size() + 1);
  for (size_t i = 0; i < filled.size(); ++i) sources[i].folderID = filled[i];
  Source& pending = sources.back();
  c.eachWith(pendingSQL, conditionArgs, [&](const sql::Row& row) { pending.rows.push_back(rowOf(row)); });
  std::sort(pending.rows.begin(), pending.rows.end(), isNewer);
  pending.isDone = true;

  auto refill = [&](Source& source) {
    std::vector<sql::Value> args{source.folderID};
    args.insert(args.end(), conditionArgs.begin(), conditionArgs.end());
    if (source.rows.empty()) {
      args.emplace_back(std::numeric_limits<double>::infinity());
      args.emplace_back(std::numeric_limits<std::int64_t>::max());
    } else {
      args.emplace_back(source.rows.back().date);
      args.emplace_back(source.rows.back().id);
    }
    args.emplace_back(source.chunk);
    source.rows.clear();
    source.next = 0;
    c.eachWith(chunkSQL, args, [&](const sql::Row& row) { source.rows.push_back(rowOf(row)); });
    if (static_cast<std::int64_t>(source.rows.size()) < source.chunk) source.isDone = true;
    source.chunk = std::min(source.chunk * 2, kLargestChunk);
  };

  // The sources merged newest first, until the list is full.
  const size_t wanted = std::min(static_cast<size_t>(limit), reachable);
  std::unordered_set<std::string> seen;
  while (picked.size() < wanted) {
    Source* newest = nullptr;
    for (auto& source : sources) {
      if (source.next == source.rows.size() && !source.isDone) refill(source);
      if (source.next == source.rows.size()) continue;
      if (!newest || isNewer(source.rows[source.next], newest->rows[newest->next])) newest = &source;
    }
    if (!newest) break;  // every row was read
    const Row& row = newest->rows[newest->next++];
    if (acceptsRow && !acceptsRow(row)) continue;
    std::string id = conversationID(row.accountID, row.threadKey);
    if (!seen.insert(id).second) continue;
    if (acceptsConversation && !acceptsConversation(row, id)) continue;
    picked.emplace_back(row.accountID, row.threadKey);
  }
  return picked;
}

}  // namespace quillmere
