#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sql/Database.h"

namespace quillmere::sql {

// Named schema migrations, run once each in registration order. Each runs in
// its own write transaction together with its record in the bookkeeping
// table, so a failing migration leaves no trace and the ones before it stay
// applied. A recorded migration never runs again.
class Migrator {
 public:
  using Migration = std::function<void(Connection&)>;

  void registerMigration(std::string identifier, Migration migration);

  // Runs the migrations not yet recorded, up to and including upTo when
  // given; returns their identifiers in the order they ran. Throws the first
  // failing migration's error.
  std::vector<std::string> migrate(Database& database, std::string_view upTo = {}) const;

  // The recorded identifiers in the order they were applied.
  static std::vector<std::string> appliedIdentifiers(Database& database);

 private:
  std::vector<std::pair<std::string, Migration>> migrations_;
};

}  // namespace quillmere::sql
