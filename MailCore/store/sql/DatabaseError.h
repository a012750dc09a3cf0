#pragma once

#include <string>

#include "model/Error.h"

namespace quillmere::sql {

// A failure reported by SQLite: an open, prepare or step error, a constraint
// violation, a write on a read-only database, or a row that cannot be decoded.
class DatabaseError : public Error {
 public:
  DatabaseError(int code, const std::string& message)
      : Error("SQLite error " + std::to_string(code) + ": " + message), code_(code) {}
  // The extended SQLite result code; decode failures use SQLITE_MISMATCH.
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace quillmere::sql
