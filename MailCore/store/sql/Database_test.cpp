#include "store/sql/Database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include "store/sql/Migrator.h"
#include "tests/support/TempDir.h"

namespace quillmere::sql {
namespace {

void createItems(Database& db) {
  db.write([](Connection& c) {
    c.execute("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT NOT NULL, score REAL, data BLOB);"
              "CREATE TABLE other (id INTEGER PRIMARY KEY);"
              "CREATE TABLE keyed (k TEXT PRIMARY KEY, v TEXT) WITHOUT ROWID;");
  });
}

TEST(DatabaseTest, WriteThenReadTypedRows) {
  auto db = Database::openInMemory();
  createItems(*db);
  db->write([](Connection& c) {
    c.run("INSERT INTO item (name, score, data) VALUES (?, ?, ?)", "a", 1.5, Blob{1, 2, 3});
    c.run("INSERT INTO item (name, score, data) VALUES (?, ?, ?)", std::string("b"), std::optional<double>(), nullptr);
    EXPECT_EQ(c.lastInsertRowID(), 2);
  });
  auto rows = db->read([](Connection& c) {
    return c.all<std::tuple<std::string, std::optional<double>, std::optional<Blob>>>(
        "SELECT name, score, data FROM item ORDER BY id",
        [](const Row& r) { return std::make_tuple(r.text(0), r.optionalReal(1), r.optionalBlob(2)); });
  });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::get<0>(rows[0]), "a");
  EXPECT_EQ(std::get<1>(rows[0]), 1.5);
  EXPECT_EQ(std::get<2>(rows[0]), (Blob{1, 2, 3}));
  EXPECT_EQ(std::get<1>(rows[1]), std::nullopt);
  EXPECT_EQ(std::get<2>(rows[1]), std::nullopt);
}

TEST(DatabaseTest, DecodingNullAsValueThrows) {
  auto db = Database::openInMemory();
  createItems(*db);
  db->write([](Connection& c) { c.run("INSERT INTO item (name) VALUES ('x')"); });
  EXPECT_THROW(db->read([](Connection& c) { return c.all<double>("SELECT score FROM item", [](const Row& r) { return r.real(0); }); }),
               DatabaseError);
}

TEST(DatabaseTest, FailingWriteRollsBackEverything) {
  auto db = Database::openInMemory();
  createItems(*db);
  EXPECT_THROW(db->write([](Connection& c) {
    c.run("INSERT INTO item (name) VALUES ('kept?')");
    c.run("INSERT INTO item (name) VALUES (NULL)");  // NOT NULL violation
  }),
               DatabaseError);
  EXPECT_EQ(db->read([](Connection& c) { return *c.int64("SELECT count(*) FROM item"); }), 0);
}

TEST(DatabaseTest, ReaderCompletesWhileAWriteIsOpen) {
  testing::TempDir dir;
  auto db = Database::openFile(dir / "db.sqlite");
  createItems(*db);
  db->write([](Connection& c) { c.run("INSERT INTO item (name) VALUES ('committed')"); });

  std::promise<void> writing, release;
  auto writer = std::async(std::launch::async, [&] {
    db->write([&](Connection& c) {
      c.run("INSERT INTO item (name) VALUES ('uncommitted')");
      writing.set_value();
      release.get_future().wait();
    });
  });
  writing.get_future().wait();
  auto reader = std::async(std::launch::async, [&] {
    return db->read([](Connection& c) { return *c.int64("SELECT count(*) FROM item"); });
  });
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(reader.get(), 1);  // never sees the open write
  release.set_value();
  writer.get();
  EXPECT_EQ(db->read([](Connection& c) { return *c.int64("SELECT count(*) FROM item"); }), 2);
}

// Commits leave the log's copying into the file to a thread of their own;
// the log must still reach the file while nothing is written, and closing
// must still fold it in and remove it.
TEST(DatabaseTest, LogReachesTheFileWithoutACommitWaitingForIt) {
  testing::TempDir dir;
  const auto file = dir / "db.sqlite";
  const std::string payload(100 * 1024, 'p');
  constexpr int kCommits = 60;  // about 1500 pages of log
  {
    auto db = Database::openFile(file);
    createItems(*db);
    for (int i = 0; i < kCommits; ++i) {
      db->write([&](Connection& c) { c.run("INSERT INTO item (name) VALUES (?)", payload); });
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(file) < 4'000'000 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(std::filesystem::file_size(file), 4'000'000u);  // most of the rows, copied in
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "db.sqlite-wal"));
  auto reopened = Database::openReadOnly(file);
  EXPECT_EQ(reopened->read([](Connection& c) { return *c.int64("SELECT count(*) FROM item"); }), kCommits);
}

// The checkpoints' own connection opens the file by its path; a file gone
// meanwhile must not come back empty.
TEST(DatabaseTest, CheckpointsNeverCreateARemovedFile) {
  testing::TempDir dir;
  const auto file = dir / "db.sqlite";
  auto db = Database::openFile(file);
  createItems(*db);
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  const std::string payload(100 * 1024, 'p');
  for (int i = 0; i < 60; ++i) {
    db->write([&](Connection& c) { c.run("INSERT INTO item (name) VALUES (?)", payload); });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A statement that changes more pages than a statement journal keeps in
// memory moves its journal to a temporary file in one write; a long one
// (a new index over a large mailbox, a whole folder removed) must still
// commit, not fail as if the disk were full.
TEST(DatabaseTest, AStatementJournalPastItsMemoryGoesToAFile) {
  testing::TempDir dir;
  auto db = Database::openFile(dir / "db.sqlite");
  createItems(*db);
  const std::string name(900, 'n');
  db->write([&](Connection& c) {
    for (int i = 0; i < 12'000; ++i) c.run("INSERT INTO item (name, score) VALUES (?, ?)", name, double(i));
  });
  struct Case {
    const char* what;
    const char* statement;
  };
  for (const Case& step : {Case{"an update of every row", "UPDATE item SET name = name || 'x', score = -score"},
                           Case{"an index over every row", "CREATE INDEX item_name ON item (name, score)"},
                           Case{"a delete of every row", "DELETE FROM item"}}) {
    SCOPED_TRACE(step.what);
    EXPECT_NO_THROW(db->write([&](Connection& c) {
      c.run("INSERT INTO other (id) VALUES (NULL)");
      c.execute(step.statement);
    }));
  }
  EXPECT_EQ(db->read([](Connection& c) { return *c.int64("SELECT count(*) FROM item"); }), 0);
  EXPECT_EQ(db->read([](Connection& c) { return *c.int64("SELECT count(*) FROM other"); }), 3);
}

TEST(DatabaseTest, InMemoryDatabasesShareNothing) {
  auto a = Database::openInMemory();
  auto b = Database::openInMemory();
  createItems(*a);
  EXPECT_THROW(b->read([](Connection& c) { c.run("SELECT * FROM item"); }), DatabaseError);
}

TEST(DatabaseTest, ReadOnlyOpenOfMissingFileCreatesNothing) {
  testing::TempDir dir;
  EXPECT_THROW(Database::openReadOnly(dir / "missing.sqlite"), DatabaseError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.sqlite"));
}

TEST(DatabaseTest, WritesThroughReadOnlyDatabaseThrow) {
  testing::TempDir dir;
  {
    auto db = Database::openFile(dir / "db.sqlite");
    createItems(*db);
  }
  auto db = Database::openReadOnly(dir / "db.sqlite");
  EXPECT_THROW(db->write([](Connection& c) { c.run("INSERT INTO item (name) VALUES ('x')"); }), DatabaseError);
  EXPECT_EQ(db->read([](Connection& c) { return *c.int64("SELECT count(*) FROM item"); }), 0);
}

TEST(DatabaseTest, GarbageOrTruncatedFileThrowsOnOpen) {
  testing::TempDir dir;
  std::ofstream(dir / "garbage.sqlite") << std::string(8192, 'x');
  EXPECT_THROW(Database::openFile(dir / "garbage.sqlite"), DatabaseError);
  EXPECT_THROW(Database::openReadOnly(dir / "garbage.sqlite"), DatabaseError);

  {
    auto db = Database::openFile(dir / "good.sqlite");
    createItems(*db);
    db->write([](Connection& c) {
      for (int i = 0; i < 2000; ++i) c.run("INSERT INTO item (name) VALUES (?)", std::string(100, 'a'));
    });
  }
  std::filesystem::remove(dir / "good.sqlite-wal");
  std::filesystem::resize_file(dir / "good.sqlite", 4096 * 3);
  EXPECT_THROW({
    auto db = Database::openFile(dir / "good.sqlite");
    db->read([](Connection& c) { c.run("SELECT count(*) FROM item"); });
  },
               DatabaseError);
}

TEST(DatabaseTest, ReportsTablesReadAndChanged) {
  auto db = Database::openInMemory();
  createItems(*db);
  std::vector<std::set<std::string>> commits;
  auto token = db->addCommitObserver([&](const std::set<std::string>& tables) { commits.push_back(tables); });

  db->write([](Connection& c) { c.run("INSERT INTO item (name) VALUES ('x')"); });
  db->write([](Connection& c) { c.run("INSERT INTO keyed (k, v) VALUES ('a', 'b')"); });  // WITHOUT ROWID
  db->write([](Connection& c) { c.run("DELETE FROM item"); });                            // truncating delete
  db->write([](Connection& c) { c.run("UPDATE other SET id = id"); });                    // changes no row
  // A cached statement reused in a later block still reports its table.
  db->write([](Connection& c) { c.run("INSERT INTO item (name) VALUES ('x')"); });
  db->removeCommitObserver(token);
  db->write([](Connection& c) { c.run("INSERT INTO item (name) VALUES ('y')"); });

  ASSERT_EQ(commits.size(), 4u);
  EXPECT_TRUE(commits[0].count("item"));
  EXPECT_TRUE(commits[1].count("keyed"));
  EXPECT_TRUE(commits[2].count("item"));
  EXPECT_TRUE(commits[3].count("item"));
  EXPECT_FALSE(commits[3].count("other"));

  std::set<std::string> read;
  db->trackedRead([](Connection& c) { c.run("SELECT count(*) FROM item JOIN keyed ON keyed.k = item.name"); }, read);
  EXPECT_TRUE(read.count("item"));
  EXPECT_TRUE(read.count("keyed"));
  EXPECT_FALSE(read.count("other"));
}

TEST(DatabaseTest, StatementRunInsideAnotherRowCallback) {
  auto db = Database::openInMemory();
  createItems(*db);
  auto count = db->write([](Connection& c) {
    c.run("INSERT INTO item (name) VALUES ('a'), ('b')");
    int inner = 0;
    c.each("SELECT id FROM item", [&](const Row&) {
      c.each("SELECT id FROM item", [&](const Row&) { ++inner; });
    });
    return inner;
  });
  EXPECT_EQ(count, 4);
}

TEST(MigratorTest, RunsOnceInOrderAndFailedMigrationLeavesNoRecord) {
  auto db = Database::openInMemory();
  Migrator migrator;
  migrator.registerMigration("b-first", [](Connection& c) { c.execute("CREATE TABLE one (x)"); });
  migrator.registerMigration("a-second", [](Connection& c) { c.execute("CREATE TABLE two (x)"); });
  migrator.registerMigration("broken", [](Connection& c) {
    c.execute("CREATE TABLE three (x)");
    c.execute("THIS IS NOT SQL");
  });
  EXPECT_THROW(migrator.migrate(*db), DatabaseError);
  EXPECT_EQ(Migrator::appliedIdentifiers(*db), (std::vector<std::string>{"b-first", "a-second"}));
  EXPECT_EQ(db->read([](Connection& c) { return *c.int64("SELECT count(*) FROM sqlite_master WHERE name = 'three'"); }), 0);

  Migrator fixed;
  int runs = 0;
  fixed.registerMigration("b-first", [&](Connection&) { ++runs; });
  fixed.registerMigration("a-second", [&](Connection&) { ++runs; });
  fixed.registerMigration("broken", [&](Connection& c) { c.execute("CREATE TABLE three (x)"); });
  EXPECT_EQ(fixed.migrate(*db), (std::vector<std::string>{"broken"}));
  EXPECT_EQ(runs, 0);
}

// `count` items of a kilobyte each: pages enough to fill a cache.
void insertLargeItems(Connection& c, int count) {
  for (int i = 0; i < count; ++i) c.run("INSERT INTO item (name) VALUES (?)", std::string(1000, 'x'));
}

// Bytes of page cache a connection holds.
int cacheUsed(Connection& c) {
  int used = 0, highest = 0;
  sqlite3_db_status(c.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
  return used;
}

// Two reads at once leave two readers; once both are back, one of them
// (the first back) gives its pages up and the other keeps them.
TEST(DatabaseTest, OnlyTheNextReaderKeepsItsPagesWhenNoReadRuns) {
  testing::TempDir dir;
  auto db = Database::openFile(dir / "db.sqlite");
  createItems(*db);
  db->write([](Connection& c) { insertLargeItems(c, 2000); });
  auto scan = [](Connection& c) { c.execute("SELECT count(*) FROM item WHERE name LIKE '%y%'"); };
  // The two reads run on two readers (each waits for the other at meet());
  // the one numbered 0 comes back first.
  auto twoReads = [&](const std::function<void(Connection&, int)>& body) {
    std::promise<void> firstDone;
    auto second = std::async(std::launch::async, [&] {
      db->read([&](Connection& c) {
        body(c, 1);
        firstDone.get_future().wait();
      });
    });
    db->read([&](Connection& c) { body(c, 0); });
    firstDone.set_value();
    second.get();
  };
  std::atomic<int> arrived{0};
  auto meet = [&](int count) {
    ++arrived;
    while (arrived < count) std::this_thread::yield();
  };
  twoReads([&](Connection& c, int) {
    meet(2);
    scan(c);
  });
  int used[2] = {};
  twoReads([&](Connection& c, int which) {
    used[which] = cacheUsed(c);
    meet(4);
  });
  EXPECT_GT(std::max(used[0], used[1]), 1'000'000);
  EXPECT_LT(std::min(used[0], used[1]), 100'000);
}

// A read-only database reuses a few hundred kilobytes for whatever its first
// reads bring in, and keeps what later reads bring in once widened; a file
// database's readers are not narrowed by it.
TEST(DatabaseTest, AReadOnlyDatabaseKeepsLittleUntilWidened) {
  testing::TempDir dir;
  {
    auto db = Database::openFile(dir / "db.sqlite");
    createItems(*db);
    db->write([](Connection& c) { insertLargeItems(c, 3000); });
  }
  auto scanned = [](Connection& c) {
    c.execute("SELECT count(*) FROM item WHERE name LIKE '%y%'");
    return cacheUsed(c);
  };
  auto db = Database::openReadOnly(dir / "db.sqlite");
  EXPECT_LT(db->read(scanned), 700'000);
  db->widenReadOnlyCache();
  EXPECT_GT(db->read(scanned), 2'000'000);

  auto file = Database::openFile(dir / "db.sqlite");
  file->widenReadOnlyCache();
  EXPECT_GT(file->read(scanned), 2'000'000);
}

// A write that brings in more than the writer keeps gives it back at its
// commit; a smaller one keeps its pages for the next write.
TEST(DatabaseTest, TheWriterKeepsOnlyALittleCacheFromOneWriteToTheNext) {
  struct Case {
    const char* what;
    int rows;  // of about a kilobyte each
    bool keepsAll;
  };
  const Case cases[] = {
      {"a small write", 1000, true},
      {"a write past what is kept", 12'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    auto db = Database::openFile(dir / "db.sqlite");
    createItems(*db);
    int during = 0;
    db->write([&](Connection& connection) {
      insertLargeItems(connection, c.rows);
      during = cacheUsed(connection);
    });
    const int after = db->write([](Connection& connection) { return cacheUsed(connection); });
    if (c.keepsAll) {
      EXPECT_GT(during, 500'000);
      EXPECT_EQ(after, during);
    } else {
      EXPECT_GT(during, Database::kKeptWriterCacheBytes);
      EXPECT_LT(after, 100'000);
    }
  }
}

}  // namespace
}  // namespace quillmere::sql
