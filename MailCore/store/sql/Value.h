#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmere::sql {

using Blob = std::vector<std::uint8_t>;

// One SQL value, for statements whose argument list is built at run time.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

// Binding of positional arguments (1-based index). Returns the SQLite code.
// Text and blobs are bound without a copy: every argument outlives the
// statement's run, and the statement is reset and its bindings cleared
// before the call that bound them returns.
inline int bind(sqlite3_stmt* s, int i, std::nullptr_t) { return sqlite3_bind_null(s, i); }
inline int bind(sqlite3_stmt* s, int i, bool v) { return sqlite3_bind_int64(s, i, v ? 1 : 0); }
inline int bind(sqlite3_stmt* s, int i, int v) { return sqlite3_bind_int64(s, i, v); }
inline int bind(sqlite3_stmt* s, int i, long v) { return sqlite3_bind_int64(s, i, v); }
inline int bind(sqlite3_stmt* s, int i, long long v) { return sqlite3_bind_int64(s, i, v); }
inline int bind(sqlite3_stmt* s, int i, unsigned v) { return sqlite3_bind_int64(s, i, v); }
inline int bind(sqlite3_stmt* s, int i, unsigned long v) { return sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(v)); }
inline int bind(sqlite3_stmt* s, int i, unsigned long long v) { return sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(v)); }
inline int bind(sqlite3_stmt* s, int i, double v) { return sqlite3_bind_double(s, i, v); }
inline int bind(sqlite3_stmt* s, int i, std::string_view v) {
  return sqlite3_bind_text64(s, i, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
}
inline int bind(sqlite3_stmt* s, int i, const std::string& v) { return bind(s, i, std::string_view(v)); }
inline int bind(sqlite3_stmt* s, int i, const char* v) { return bind(s, i, std::string_view(v)); }
inline int bind(sqlite3_stmt* s, int i, const Blob& v) {
  return sqlite3_bind_blob64(s, i, v.data(), v.size(), SQLITE_STATIC);
}
template <class T>
int bind(sqlite3_stmt* s, int i, const std::optional<T>& v) {
  return v ? bind(s, i, *v) : sqlite3_bind_null(s, i);
}
inline int bind(sqlite3_stmt* s, int i, const Value& v) {
  return std::visit([&](const auto& x) { return bind(s, i, x); }, v);
}

}  // namespace quillmere::sql
