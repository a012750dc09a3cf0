/*
 * Moves message text in and out of the full-text table, with the row id tying an index row to its
 * message. Callers either pass columns they have read themselves or let addFromView chain read and
 * add.
 */
#include "store/TextIndex.h"

namespace quillmere::TextIndex {

std::optional<Columns> read(sql::Connection& c, std::int64_t messageRowID) {
  std::optional<Columns> columns;
  c.each("SELECT subject, sender, recipients, body FROM message_text WHERE id = ?", [&](const sql::Row& row) {
    columns = Columns{row.text(0), row.text(1), row.text(2), row.text(3)};
  }, messageRowID);
  return columns;
}

void add(sql::Connection& c, std::int64_t messageRowID, const Columns& columns) {
  c.run("INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, ?)", messageRowID,
        columns.subject, columns.sender, columns.recipients, columns.body);
}

void remove(sql::Connection& c, std::int64_t messageRowID, const Columns& columns) {
  // FTS5 takes a deletion as an insert whose table-named column holds 'delete'; the text goes
  // along so that it can find the words to drop.
  c.run("INSERT INTO message_fts (message_fts, rowid, subject, sender, recipients, body) VALUES ('delete', ?, ?, ?, ?, ?)",
        messageRowID, columns.subject, columns.sender, columns.recipients, columns.body);
}

bool addFromView(sql::Connection& c, std::int64_t messageRowID) {
  auto columns = read(c, messageRowID);
  if (columns) add(c, messageRowID, *columns);
  return columns.has_value();
}

}  // namespace quillmere::TextIndex
