#pragma once

#include <optional>
#include <string_view>

#include "model/JSON.h"
#include "store/sql/Row.h"
#include "store/sql/Value.h"

namespace quillmere {

// The JSON payload columns (outbox, drafts, rules): a value's compact JSON
// text stored as bytes.
template <class T>
sql::Blob encodePayload(const T& value) {
  auto text = encodeJSON(value);
  return sql::Blob(text.begin(), text.end());
}

// The value in a payload column, absent when the column is NULL or does not
// decode: callers skip such a row and leave it in the table.
template <class T>
std::optional<T> decodePayload(const sql::Row& row, int column) {
  auto bytes = row.optionalBlob(column);
  if (!bytes) return std::nullopt;
  try {
    return decodeJSON<T>(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

}  // namespace quillmere
