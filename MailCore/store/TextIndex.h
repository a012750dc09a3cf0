#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/sql/Connection.h"

namespace quillmere {

// The rows of the full-text table message_fts. The table keeps no copy of
// the text it indexes: it reads its columns from the view message_text
// (the message's subject, sender and recipients, and the body's full text).
// A row must therefore be added and removed with exactly what the view gives
// at that moment, else the index keeps words no row holds: read the columns
// before changing what they come from, remove with them, add the new ones.
// Every function runs inside the caller's write block and throws the
// database layer's error.
namespace TextIndex {

// A message row's indexed columns, as message_text gives them.
struct Columns {
  std::string subject;
  std::string sender;
  std::string recipients;
  std::string body;
};

// The columns the view gives for a message row; none when there is no such row.
std::optional<Columns> read(sql::Connection& c, std::int64_t messageRowID);

// Enters a row's columns in the index. Rows added in ascending row id order,
// with no other statement of several rows between them, stay in the index's
// memory until the commit instead of each being written out apart.
void add(sql::Connection& c, std::int64_t messageRowID, const Columns& columns);

// Takes out of the index the columns a row was added with.
void remove(sql::Connection& c, std::int64_t messageRowID, const Columns& columns);

// Enters a message row as the view gives it now; false when there is no such row.
bool addFromView(sql::Connection& c, std::int64_t messageRowID);

}  // namespace TextIndex
}  // namespace quillmere
