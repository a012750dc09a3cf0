/*
 * Checks how a server's flag listing for a UID range changes the stored rows, and how message
 * locations are read and messages deleted. The reconcile tests add rows and queued ops, call
 * reconcile, then read the table back through the writer connection. The location tests build
 * their own stores and need no fixture.
 */
#include <gtest/gtest.h>

#include <set>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestMessage;

class ReconcileTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};
  // Members are initialised in order, so store must come before the folders written to it.
  std::int64_t inbox = testing::addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  std::int64_t archive = testing::addTestFolder(store, "acct", "Archive", FolderRole::archive);

  std::int64_t add(std::uint32_t uid, bool seen = false, bool flagged = false) {
    return addTestMessage(store, {.folderID = inbox, .uid = uid, .seen = seen, .flagged = flagged});
  }
  // Inserts the op directly so that a test can choose its attempts, the number that decides
  // whether the op still shields its row.
  void queue(std::int64_t row, int attempts = 0) {
    store.writer().write([&](sql::Connection& c) {
      c.run("INSERT INTO op (accountId, kind, messageRowId, seen, attempts) VALUES ('acct', 'flags', ?, 1, ?)", row, attempts);
    });
  }
  // Looks at the inbox only, so rows in the archive never appear here.
  std::set<std::uint32_t> uids() {
    return store.writer().read([&](sql::Connection& c) {
      std::set<std::uint32_t> found;
      c.each("SELECT uid FROM message WHERE folderId = ?", [&](const sql::Row& r) { found.insert(r.int64(0)); }, inbox);
      return found;
    });
  }
  // Three digits in the order seen, flagged, answered: "110" is seen and flagged but not answered.
  std::string flags(std::int64_t row) {
    return store.writer().read([&](sql::Connection& c) {
      return *c.text("SELECT seen || flagged || answered FROM message WHERE id = ?", row);
    });
  }
  // Counts the commits reported while body runs. The observer holds a reference to the local
  // counter, so it has to be removed before returning.
  int writes(const std::function<void()>& body) {
    int changed = 0;
    auto token = store.writer().addCommitObserver([&](const std::set<std::string>&) { ++changed; });
    body();
    store.writer().removeCommitObserver(token);
    return changed;
  }
};

TEST_F(ReconcileTest, DeletesVanishedRowsInsideTheRangeOnly) {
  add(100);
  add(120);
  auto queued = add(130);
  add(150);
  add(250);
  queue(queued);
  // The server reports 100 and 150. Row 120 is in the range but not reported, so it goes; 130 is
  // missing too but has a queued op, and 250 lies outside the range.
  store.reconcile(inbox, {100, 200}, {{100, false, false, false}, {150, false, false, false}});
  EXPECT_EQ(uids(), (std::set<std::uint32_t>{100, 130, 150, 250}));
}

TEST_F(ReconcileTest, AppliesServerFlagsExceptOverLiveQueuedChanges) {
  auto plain = add(1);
  auto queued = add(2);
  auto givenUp = add(3);
  auto same = add(4, true, true);
  queue(queued);
  queue(givenUp, Store::kMaxOpAttempts);  // an op out of attempts no longer shields its row
  // Same UID as plain but in another folder: UIDs count per folder, so reconciling the inbox must
  // leave this row alone.
  auto other = addTestMessage(store, {.folderID = archive, .uid = 1});
  // UID 2 has a live op and keeps its flags, 3 takes the server's because its op is used up, and 4
  // already matches. UID 99 has no stored row and is passed over, as reconcile inserts nothing.
  store.reconcile(inbox, {1, 10},
                  {{1, true, true, true}, {2, true, true, false}, {3, true, false, true}, {4, true, true, false}, {99, true, true, true}});
  EXPECT_EQ(flags(plain), "111");
  EXPECT_EQ(flags(queued), "000");
  EXPECT_EQ(flags(givenUp), "101");
  EXPECT_EQ(flags(same), "110");
  EXPECT_EQ(flags(other), "000");

  // A row whose flags already match is not written: nothing is committed.
  EXPECT_EQ(writes([&] { store.reconcile(inbox, {1, 1}, {{1, true, true, true}}); }), 0);
}

TEST_F(ReconcileTest, AGivenUpOpNoLongerKeepsAVanishedRow) {
  auto live = add(5);
  auto dead = add(6);
  // One attempt below the limit is still live; reaching the limit ends the protection.
  queue(live, Store::kMaxOpAttempts - 1);
  queue(dead, Store::kMaxOpAttempts);
  // An empty listing means that the server has none of the UIDs 1 to 10, so each row without a
  // live op is deleted.
  store.reconcile(inbox, {1, 10}, {});
  EXPECT_EQ(uids(), (std::set<std::uint32_t>{5}));
}

// The stored rows are compared through a small page cache; the writer has
// its own cache size back for the updates and for every later write.
TEST_F(ReconcileTest, TheWriterKeepsItsCacheSize) {
  auto row = add(1);
  auto cacheSize = [&] {
    return store.writer().read([](sql::Connection& c) { return c.int64("PRAGMA cache_size"); });
  };
  auto before = cacheSize();
  store.reconcile(inbox, {1, 1}, {{1, true, false, false}});
  // Shows that the pass really compared and updated the row, so the size check below covers a full
  // run.
  EXPECT_EQ(flags(row), "100");
  EXPECT_EQ(cacheSize(), before);
}

TEST(MessageLocations, ReadInChunksWithoutPendingMoves) {
  Store store(std::nullopt);
  auto inbox = testing::addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  auto archive = testing::addTestFolder(store, "acct", "Archive", FolderRole::archive);
  std::vector<std::int64_t> rows;
  // Dates rise with the UID, which makes UID 1203 the newest message; the order of the missing
  // bodies below depends on this.
  for (std::uint32_t uid = 1; uid <= 1203; ++uid) {
    rows.push_back(addTestMessage(store, {.folderID = inbox, .uid = uid, .date = 1'700'000'000.0 + uid}));
  }
  store.writer().write([&](sql::Connection& c) {
    c.run("UPDATE message SET pendingFolderId = ? WHERE id = ?", archive, rows.back());
    c.run("UPDATE message SET bodyParts = x'5B5D' WHERE id = ?", rows[0]);
  });
  // 1205 ids go in: 1203 rows, one of them repeated, and one id that does not exist. Duplicates
  // merge and the unknown id is left out, giving 1203 results.
  auto ids = rows;
  ids.push_back(rows[0]);
  ids.push_back(999999);
  auto found = store.locations(ids);
  EXPECT_EQ(found.size(), 1203u);
  EXPECT_EQ(found.at(rows[0]).bodyParts, (std::vector<std::uint8_t>{'[', ']'}));
  EXPECT_TRUE(found.at(rows[1]).bodyParts.empty());
  EXPECT_TRUE(store.locations({}).empty());

  // A pending move: still reported at its server folder, but not offered for a body.
  auto moved = store.location(rows.back());
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->folderID, inbox);
  EXPECT_EQ(moved->folderPath, "INBOX");
  EXPECT_EQ(moved->uid, 1203u);
  // The newest, 1203, is left out for its pending move, so the two newest that remain are 1202 and
  // 1201.
  auto missing = store.messagesMissingBody("acct", 2);
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].uid, 1202u);
  EXPECT_EQ(missing[1].uid, 1201u);

  // Index 1201 is UID 1202, as the UIDs start at 1. Once marked, it is no longer offered and 1201
  // comes first.
  store.markBodyUnavailable(rows[1201]);
  EXPECT_EQ(store.messagesMissingBody("acct", 1)[0].uid, 1201u);
  EXPECT_FALSE(store.location(999999));
  // A message whose folder row is gone is never returned.
  store.writer().write([&](sql::Connection& c) { c.run("DELETE FROM folder WHERE id = ?", inbox); });
  EXPECT_FALSE(store.location(rows[0]));
}

TEST(MessageLocations, DeleteMessagesTakesQueuedChangesAlong) {
  Store store(std::nullopt);
  auto inbox = testing::addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  auto a = addTestMessage(store, {.folderID = inbox, .uid = 1});
  auto b = addTestMessage(store, {.folderID = inbox, .uid = 2});
  // Only a gets an op and a body, so both tables must be empty once it is deleted, while b stays.
  store.writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId, seen) VALUES ('acct', 'flags', ?, 1)", a);
  });
  store.saveBody(a, "t", "");
  // An empty list must delete nothing; b still being there at the end confirms it.
  store.deleteMessages({});
  store.deleteMessages({a});
  auto count = [&](const char* sql) { return store.writer().read([&](sql::Connection& c) { return *c.int64(sql); }); };
  EXPECT_EQ(count("SELECT COUNT(*) FROM message"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM op"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM body"), 0);
  EXPECT_TRUE(store.location(b));
}

}  // namespace
}  // namespace quillmere
