#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/sql/Database.h"

namespace quillmere {

// The mail database. One per process and mode, shared by reference
// (std::shared_ptr). Every method is synchronous, runs as exactly one read
// or one write transaction on writer(), and throws the database layer's
// error; a failed write changes nothing. Any thread.
class Store {
 public:
  struct ReadOnly {};

  // With a path: creates the parent folders, opens the file (one writer,
  // concurrent readers) and runs the migrations. Without one: a new, empty
  // in-memory database with the full schema. Throws the folder, open or
  // first failing migration's error.
  explicit Store(const std::optional<std::filesystem::path>& url);
  // Opens an existing file read-only: creates nothing and runs no
  // migration; every write throws.
  Store(ReadOnly, const std::filesystem::path& readOnlyURL);

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  sql::Database& writer() const { return *writer_; }

  // The migrations in the order they are registered and run.
  static std::vector<std::string> migrationIdentifiers();

 private:
  std::shared_ptr<sql::Database> writer_;
};

}  // namespace quillmere
