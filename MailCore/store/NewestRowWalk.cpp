#include "store/NewestRowWalk.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "store/IdList.h"
#include "store/ThreadStatements.h"

namespace quillmere {

namespace {

// The first chunk of a folder: every folder's is read before the merge
// knows which of them hold the newest rows, so with many folders (a search
// over twenty accounts walks a hundred) each reads about its share of the
// list, and the folders that supply it read on in growing chunks.
constexpr std::int64_t kFirstChunk = 32;
constexpr std::int64_t kSmallestFirstChunk = 4;
constexpr std::int64_t kLargestChunk = 4096;

// A row's place in the walk: its date, then its row id.
struct Key {
  double date = 0;
  std::int64_t id = 0;
};

// Newest first; the row id settles equal dates.
bool isNewer(const Key& a, const Key& b) { return a.date != b.date ? a.date > b.date : a.id > b.id; }
bool isNewerRow(const NewestRowWalk::Row& a, const NewestRowWalk::Row& b) { return isNewer(Key{a.date, a.id}, Key{b.date, b.id}); }

}  // namespace

ConversationKeys NewestRowWalk::pick(sql::Connection& c, int limit) const {
  ConversationKeys picked;
  if (limit <= 0 || folderIDs.empty()) return picked;
  const std::string chunkSQL = "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m INDEXED BY message_folder_date\n"
                               "WHERE m.folderId = ? AND m.pendingFolderId IS NULL" + condition +
                               " AND (m.date, m.id) < (?, ?)\nORDER BY m.date DESC, m.id DESC LIMIT ?";
  const std::string pendingSQL = "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m WHERE m.pendingFolderId IN (" +
                                 joinIds(folderIDs) + ")" + condition;
  auto rowOf = [](const sql::Row& row, std::int64_t id, double date) { return Row{id, row.text(1), row.text(2), date}; };

  // One source per folder, read in chunks that grow, each starting below
  // the last row read; the rows moved into the folders locally are one
  // more source, read whole.
  struct Source {
    std::int64_t folderID = 0;
    std::vector<Row> rows;  // the accepted rows of the last chunk
    size_t next = 0;
    std::int64_t chunk = 0;
    bool isDone = false;
    // The last row read, accepted or not: the next chunk starts below it.
    double lastDate = std::numeric_limits<double>::infinity();
    std::int64_t lastID = std::numeric_limits<std::int64_t>::max();
  };
  // Folders without a row cost a statement each to find empty, and every
  // step of the merge looks at every source: with a thousand folders, most
  // of them empty, one statement names the folders that hold rows.
  std::vector<std::int64_t> filled;
  c.each("SELECT f.id FROM folder f WHERE f.id IN (" + joinIds(folderIDs) +
             ")\nAND EXISTS (SELECT 1 FROM message m INDEXED BY message_folder_date WHERE m.folderId = f.id)",
         [&](const sql::Row& row) { filled.push_back(row.int64(0)); });
  std::vector<Source> sources(filled.size() + 1);
  const auto folders = std::max<std::int64_t>(1, static_cast<std::int64_t>(filled.size()));
  const std::int64_t firstChunk = std::clamp(limit / folders, kSmallestFirstChunk, kFirstChunk);
  for (size_t i = 0; i < filled.size(); ++i) {
    sources[i].folderID = filled[i];
    sources[i].chunk = firstChunk;
  }
  Source& pending = sources.back();
  // Rows the list leaves out are dropped as they are read: a sender's mail
  // is a row in twenty of those walked, and making the rest would cost more
  // than reading them.
  auto read = [&](Source& source, const sql::Row& row) {
    const std::int64_t id = row.int64(0);
    const double date = row.real(3);
    source.lastDate = date;
    source.lastID = id;
    if (!acceptsRow || acceptsRow(id)) source.rows.push_back(rowOf(row, id, date));
  };
  c.eachWith(pendingSQL, conditionArgs, [&](const sql::Row& row) { read(pending, row); });
  std::sort(pending.rows.begin(), pending.rows.end(), isNewerRow);
  pending.isDone = true;

  auto refill = [&](Source& source) {
    std::vector<sql::Value> args{source.folderID};
    args.insert(args.end(), conditionArgs.begin(), conditionArgs.end());
    args.emplace_back(source.lastDate);
    args.emplace_back(source.lastID);
    args.emplace_back(source.chunk);
    source.rows.clear();
    source.next = 0;
    std::int64_t rowsRead = 0;
    c.eachWith(chunkSQL, args, [&](const sql::Row& row) {
      ++rowsRead;
      read(source, row);
    });
    if (rowsRead < source.chunk) source.isDone = true;
    source.chunk = std::min(source.chunk * 2, kLargestChunk);
  };

  // The sources merged newest first, until the list is full.
  const size_t wanted = static_cast<size_t>(limit);
  std::unordered_set<std::string> seen;
  while (picked.size() < wanted && (!reachable || picked.size() < reachable())) {
    // A source with no accepted row at hand stands for the rows below the
    // last one it read; it is read further only when those could be the
    // newest, so a folder without a match is not read to its end.
    Source* newest = nullptr;
    Key newestKey;
    for (auto& source : sources) {
      const bool hasRow = source.next < source.rows.size();
      if (!hasRow && source.isDone) continue;
      const Key key = hasRow ? Key{source.rows[source.next].date, source.rows[source.next].id}
                             : Key{source.lastDate, source.lastID};
      if (!newest || isNewer(key, newestKey)) {
        newest = &source;
        newestKey = key;
      }
    }
    if (!newest) break;  // every row was read
    if (newest->next == newest->rows.size()) {
      refill(*newest);
      continue;
    }
    const Row& row = newest->rows[newest->next++];
    std::string id = conversationID(row.accountID, row.threadKey);
    if (!seen.insert(id).second) continue;
    if (acceptsConversation && !acceptsConversation(row, id)) continue;
    picked.emplace_back(row.accountID, row.threadKey);
  }
  return picked;
}

}  // namespace quillmere
