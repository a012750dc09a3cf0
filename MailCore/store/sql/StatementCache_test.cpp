/*
 * Checks that the statement cache keeps to its limit without disturbing a statement in use.
 */
#include <gtest/gtest.h>

#include "store/sql/Database.h"

namespace quillmere::sql {
namespace {

TEST(StatementCache, StaysBoundedForStatementsBuiltAtRunTime) {
  auto database = Database::openInMemory();
  database->write([](Connection& c) {
    c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY)");
    // The number is part of the SQL text, so this makes 1000 different statements instead of one
    // reused.
    for (int i = 0; i < 1000; ++i) c.run("INSERT INTO t (id) VALUES (" + std::to_string(i) + ")");
    EXPECT_LE(c.cachedStatements(), Connection::kMaxCachedStatements);
    // A statement still stepping survives a purge started from inside it.
    int rows = 0;
    c.each("SELECT id FROM t WHERE id < 3", [&](const Row&) {
      ++rows;
      for (int i = 0; i < 300; ++i) c.int64("SELECT " + std::to_string(i));
    });
    // Ids 0, 1 and 2 match, so the outer statement must deliver three rows.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(c.int64("SELECT COUNT(*) FROM t"), 1000);
  });
}

}  // namespace
}  // namespace quillmere::sql
