/*
 * Applies schema migrations in registration order and records each identifier in a table inside
 * the same database. A run creates that table if needed, reads the recorded identifiers once, then
 * walks the registered list, skipping what is recorded.
 */
#include "store/sql/Migrator.h"

#include <algorithm>

namespace quillmere::sql {
namespace {

constexpr const char* kCreateRecord =
    "CREATE TABLE IF NOT EXISTS schema_migration (identifier TEXT NOT NULL PRIMARY KEY)";

}  // namespace

void Migrator::registerMigration(std::string identifier, Migration migration) {
  migrations_.emplace_back(std::move(identifier), std::move(migration));
}

std::vector<std::string> Migrator::migrate(Database& database, std::string_view upTo) const {
  database.write([](Connection& c) { c.execute(kCreateRecord); });
  auto applied = appliedIdentifiers(database);
  std::vector<std::string> ran;
  for (const auto& [identifier, migration] : migrations_) {
    // The upTo check is repeated for a recorded migration: with a, b, c registered and b recorded,
    // upTo b must stop here rather than go on to c.
    if (std::find(applied.begin(), applied.end(), identifier) != applied.end()) {
      if (identifier == upTo) break;
      continue;
    }
    database.write([&](Connection& c) {
      migration(c);
      c.run("INSERT INTO schema_migration (identifier) VALUES (?)", identifier);
    });
    ran.push_back(identifier);
    if (identifier == upTo) break;
  }
  return ran;
}

std::vector<std::string> Migrator::appliedIdentifiers(Database& database) {
  return database.read([](Connection& c) {
    auto exists = c.int64("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migration'");
    if (exists.value_or(0) == 0) return std::vector<std::string>();
    // The table has an implicit rowid, which grows with each insert, so this order is the order of
    // application.
    return c.all<std::string>("SELECT identifier FROM schema_migration ORDER BY rowid",
                              [](const Row& row) { return row.text(0); });
  });
}

}  // namespace quillmere::sql
