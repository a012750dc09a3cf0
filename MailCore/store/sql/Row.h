#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/sql/DatabaseError.h"
#include "store/sql/Value.h"

namespace quillmere::sql {

// The current row of a running statement; valid only inside the callback
// that receives it. Typed reads of a NULL column where a value is required
// throw DatabaseError (SQLITE_MISMATCH), as does a column out of range.
class Row {
 public:
  explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

  int columnCount() const { return sqlite3_column_count(statement_); }
  bool isNull(int column) const { return type(column) == SQLITE_NULL; }
  // The column's name as the statement gives it (its alias, when it has one).
  const char* columnName(int column) const { return sqlite3_column_name(statement_, column); }

  std::int64_t int64(int column) const;
  int integer(int column) const { return static_cast<int>(int64(column)); }
  bool boolean(int column) const { return int64(column) != 0; }
  double real(int column) const;
  std::string text(int column) const;
  // The text without a copy, valid until the row moves on.
  std::string_view textView(int column) const;
  Blob blob(int column) const;

  std::optional<std::int64_t> optionalInt64(int column) const;
  std::optional<double> optionalReal(int column) const;
  std::optional<std::string> optionalText(int column) const;
  std::optional<Blob> optionalBlob(int column) const;

 private:
  int type(int column) const;
  void requireValue(int column) const;

  sqlite3_stmt* statement_;
};

}  // namespace quillmere::sql
