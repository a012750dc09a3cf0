#include "store/NewestRowWalk.h"

#include <algorithm>
#include <set>

#include "store/IdList.h"
#include "store/ThreadStatements.h"

namespace quillmere {

ConversationKeys NewestRowWalk::pick(sql::Connection& c, int limit) const {
  ConversationKeys picked;
  if (limit <= 0 || folderIDs.empty()) return picked;
  const std::string windowSQL = "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m INDEXED BY message_folder_date\n"
                                "WHERE m.folderId = ? AND m.pendingFolderId IS NULL" + condition + "\nORDER BY m.date DESC LIMIT ?";
  const std::string pendingSQL = "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m WHERE m.pendingFolderId IN (" +
                                 joinIds(folderIDs) + ")" + condition;
  auto rowOf = [](const sql::Row& row) { return Row{row.int64(0), row.text(1), row.text(2), row.real(3)}; };

  const size_t wanted = static_cast<size_t>(limit);
  std::set<std::string> seen;
  std::int64_t window = std::max<std::int64_t>(300, 3 * static_cast<std::int64_t>(limit));
  while (true) {
    std::vector<Row> rows;
    double floor = -std::numeric_limits<double>::infinity();
    for (auto folderID : folderIDs) {
      std::vector<sql::Value> args{folderID};
      args.insert(args.end(), conditionArgs.begin(), conditionArgs.end());
      args.emplace_back(window);
      std::int64_t returned = 0;
      double last = 0;
      c.eachWith(windowSQL, args, [&](const sql::Row& row) {
        rows.push_back(rowOf(row));
        last = rows.back().date;
        ++returned;
      });
      if (window != 0 && returned == window) floor = std::max(floor, last);
    }
    c.eachWith(pendingSQL, conditionArgs, [&](const sql::Row& row) { rows.push_back(rowOf(row)); });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.date != b.date ? a.date > b.date : a.id > b.id; });
    for (const auto& row : rows) {
      if (row.date < floor) continue;
      if (acceptsRow && !acceptsRow(row)) continue;
      std::string id = conversationID(row.accountID, row.threadKey);
      if (!seen.insert(id).second) continue;
      if (acceptsConversation && !acceptsConversation(row, id)) continue;
      picked.emplace_back(row.accountID, row.threadKey);
      if (picked.size() >= wanted) break;
    }
    if (picked.size() >= wanted || picked.size() >= reachable) break;
    if (floor == -std::numeric_limits<double>::infinity()) break;  // every row was read
    window *= 4;
  }
  return picked;
}

}  // namespace quillmere
