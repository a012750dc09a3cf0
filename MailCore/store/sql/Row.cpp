/*
 * Reads typed column values from the statement's current row. Required reads pass through
 * requireValue, which rejects NULL after type has checked the index; optional reads test for NULL
 * first and return nullopt, yet still throw for an index out of range.
 */
#include "store/sql/Row.h"

namespace quillmere::sql {

int Row::type(int column) const {
  // SQLite leaves the result undefined for a bad index, so the range is checked first: with two
  // columns, 0 and 1 pass, -1 and 2 throw.
  if (column < 0 || column >= columnCount()) {
    throw DatabaseError(SQLITE_RANGE, "column " + std::to_string(column) + " out of range");
  }
  return sqlite3_column_type(statement_, column);
}

void Row::requireValue(int column) const {
  if (type(column) == SQLITE_NULL) {
    const char* name = sqlite3_column_name(statement_, column);
    throw DatabaseError(SQLITE_MISMATCH, std::string("NULL in column ") + (name ? name : "?"));
  }
}

// Only NULL is refused; SQLite converts other types, so the text '12' reads as 12.
std::int64_t Row::int64(int column) const {
  requireValue(column);
  return sqlite3_column_int64(statement_, column);
}

double Row::real(int column) const {
  requireValue(column);
  return sqlite3_column_double(statement_, column);
}

std::string Row::text(int column) const {
  requireValue(column);
  auto data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // The byte count is asked for after the text, since fetching the text may convert the value and
  // change its size. Passing it keeps embedded NUL characters.
  return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

std::string_view Row::textView(int column) const {
  requireValue(column);
  auto data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string_view();
}

Blob Row::blob(int column) const {
  requireValue(column);
  auto data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  auto size = static_cast<size_t>(sqlite3_column_bytes(statement_, column));
  // SQLite gives a null pointer for a zero-length blob, which becomes an empty Blob.
  return data ? Blob(data, data + size) : Blob();
}

std::optional<std::int64_t> Row::optionalInt64(int column) const {
  if (isNull(column)) return std::nullopt;
  return sqlite3_column_int64(statement_, column);
}

std::optional<double> Row::optionalReal(int column) const {
  if (isNull(column)) return std::nullopt;
  return sqlite3_column_double(statement_, column);
}

std::optional<std::string> Row::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

std::optional<Blob> Row::optionalBlob(int column) const {
  if (isNull(column)) return std::nullopt;
  return blob(column);
}

}  // namespace quillmere::sql
