#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestFolder;
using testing::addTestMessage;
using testing::TestMessage;

struct OpRow {
  std::string kind;
  std::int64_t messageRowID;
  std::optional<std::int64_t> seen, flagged, answered, target;
  int attempts;
  bool operator==(const OpRow&) const = default;
};

class ChangeQueueTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};
  std::int64_t inbox = addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  std::int64_t archive = addTestFolder(store, "acct", "Archive", FolderRole::archive);
  std::int64_t work = addTestFolder(store, "acct", "Work", FolderRole::other);

  std::int64_t message(TestMessage m = {}) {
    if (m.folderID == 0) m.folderID = inbox;
    return addTestMessage(store, m);
  }
  std::vector<OpRow> ops() {
    return store.writer().read([](sql::Connection& c) {
      return c.all<OpRow>(
          "SELECT kind, messageRowId, seen, flagged, answered, targetFolderId, attempts FROM op ORDER BY id",
          [](const sql::Row& r) {
            return OpRow{r.text(0), r.int64(1), r.optionalInt64(2), r.optionalInt64(3), r.optionalInt64(4),
                         r.optionalInt64(5), r.integer(6)};
          });
    });
  }
  std::optional<std::int64_t> column(std::int64_t rowID, const std::string& name) {
    return store.writer().read(
        [&](sql::Connection& c) { return c.int64("SELECT " + name + " FROM message WHERE id = ?", rowID); });
  }
  std::optional<double> snoozedUntil(std::int64_t rowID) {
    return store.writer().read(
        [&](sql::Connection& c) { return c.real("SELECT snoozedUntil FROM message WHERE id = ?", rowID); });
  }
  bool exists(std::int64_t rowID) {
    return store.writer().read(
        [&](sql::Connection& c) { return c.int64("SELECT 1 FROM message WHERE id = ?", rowID).has_value(); });
  }
};

OpRow seenOp(std::int64_t row, int value) { return {"flags", row, value, {}, {}, {}, 0}; }
OpRow moveOp(std::int64_t row, std::int64_t target, int attempts = 0) {
  return {"move", row, {}, {}, {}, target, attempts};
}

TEST_F(ChangeQueueTest, FlagChangesQueueOneOpPerChangedRow) {
  auto unread = message();
  auto read = message({.seen = true});
  store.setSeen(true, {unread, read, 999});
  EXPECT_EQ(ops(), std::vector<OpRow>{seenOp(unread, 1)});
  EXPECT_EQ(column(unread, "seen"), 1);

  store.setSeen(false, {unread});
  EXPECT_EQ(ops(), (std::vector<OpRow>{seenOp(unread, 1), seenOp(unread, 0)}));
  EXPECT_EQ(column(unread, "seen"), 0);

  store.setFlagged(true, {read});
  store.setAnswered(read);
  store.setAnswered(read);
  auto all = ops();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2], (OpRow{"flags", read, {}, 1, {}, {}, 0}));
  EXPECT_EQ(all[3], (OpRow{"flags", read, {}, {}, 1, {}, 0}));
}

TEST_F(ChangeQueueTest, MoveSequences) {
  struct Case {
    const char* name;
    std::vector<std::string> targets;  // folder names, moved in order
    std::string pendingAfter;          // "" = none
    std::vector<std::string> opTargets;
    std::string lastPrevious;          // previousFolderID of the last call, "" = empty result
  };
  const std::vector<Case> cases = {
      {"to the folder it is in", {"inbox"}, "", {}, ""},
      {"there and back", {"archive", "inbox"}, "", {}, "archive"},
      {"there and on", {"archive", "work"}, "work", {"work"}, "archive"},
      {"twice to the same", {"archive", "archive"}, "archive", {"archive"}, ""},
      {"on and back to the first target", {"archive", "work", "archive"}, "archive", {"archive"}, "work"},
  };
  std::map<std::string, std::int64_t> folders = {{"inbox", inbox}, {"archive", archive}, {"work", work}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    store.writer().write([](sql::Connection& c) { c.run("DELETE FROM op"); });
    auto row = message();
    std::vector<Store::MovedMessage> last;
    for (const auto& target : test.targets) last = store.move({row}, folders.at(target));
    if (test.lastPrevious.empty()) {
      EXPECT_TRUE(last.empty());
    } else {
      EXPECT_EQ(last, (std::vector<Store::MovedMessage>{{row, folders.at(test.lastPrevious)}}));
    }
    auto pending = column(row, "pendingFolderId");
    EXPECT_EQ(pending, test.pendingAfter.empty() ? std::nullopt : std::optional(folders.at(test.pendingAfter)));
    std::vector<OpRow> expected;
    for (const auto& target : test.opTargets) expected.push_back(moveOp(row, folders.at(target)));
    EXPECT_EQ(ops(), expected);
    EXPECT_EQ(column(row, "folderId"), inbox);
  }
}

TEST_F(ChangeQueueTest, MoveEndsSnoozeAndMovingBackDoesNotRestoreIt) {
  auto row = message({.snoozedUntil = 1'800'000'000});
  store.move({row}, archive);
  EXPECT_EQ(snoozedUntil(row), std::nullopt);
  store.snooze({row}, Date::fromUnix(1'900'000'000));
  store.move({row}, inbox);
  EXPECT_EQ(snoozedUntil(row), 1'900'000'000);  // cancelling a move leaves the snooze alone
  store.move({row}, archive);
  store.move(row, inbox);
  EXPECT_EQ(snoozedUntil(row), std::nullopt);
  EXPECT_TRUE(ops().empty());
}

TEST_F(ChangeQueueTest, RoleMoveUsesEachMessagesOwnAccountAndCreatesMissingFolders) {
  auto other = addTestFolder(store, "other", "INBOX", FolderRole::inbox);
  auto mine = message();
  auto theirs = message({.accountID = "other", .folderID = other});
  auto moved = store.move({mine, theirs, 12345}, FolderRole::archive);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(column(mine, "pendingFolderId"), archive);
  auto created = store.folder(*column(theirs, "pendingFolderId"));
  ASSERT_TRUE(created);
  EXPECT_EQ(created->accountID, "other");
  EXPECT_EQ(created->path, "Archive");
  EXPECT_EQ(created->role, FolderRole::archive);
  EXPECT_EQ(created->uidValidity, 0);
  EXPECT_EQ(moved[1], (Store::MovedMessage{theirs, other}));

  // A folder already at the default path without the role is used as it is.
  auto thirdInbox = addTestFolder(store, "third", "INBOX", FolderRole::inbox);
  auto unmarked = addTestFolder(store, "third", "Trash", FolderRole::other);
  auto row = message({.accountID = "third", .folderID = thirdInbox});
  EXPECT_EQ(store.move({row}, FolderRole::trash).size(), 1u);
  EXPECT_EQ(column(row, "pendingFolderId"), unmarked);
  EXPECT_EQ(store.folder(unmarked)->role, FolderRole::other);
}

TEST_F(ChangeQueueTest, UndoRestoresAnEarlierPendingMove) {
  auto row = message();
  store.move({row}, archive);
  auto moved = store.move({row}, work);
  store.move(row, moved[0].previousFolderID);  // undo the second move
  EXPECT_EQ(column(row, "pendingFolderId"), archive);
  EXPECT_EQ(ops(), std::vector<OpRow>{moveOp(row, archive)});
}

// The undo of a whole record in one write ends as the single-row undo of
// each entry in turn: rows back where the server has them lose their queued
// move, a row whose previous folder was an earlier pending target gets that
// move queued again, and a row deleted meanwhile is skipped.
TEST_F(ChangeQueueTest, MovingARecordBackEndsAsMovingEachEntryBack) {
  auto plain = message();
  auto earlier = message();
  auto gone = message();
  store.move({earlier}, work);
  auto record = store.move({plain, earlier, gone}, archive);
  ASSERT_EQ(record.size(), 3u);
  store.deleteMessages({gone});
  store.moveBack(record);
  EXPECT_EQ(column(plain, "pendingFolderId"), std::nullopt);
  EXPECT_EQ(column(earlier, "pendingFolderId"), work);
  EXPECT_EQ(ops(), std::vector<OpRow>{moveOp(earlier, work)});
  EXPECT_FALSE(exists(gone));
}

// An entry the database refuses does not keep the others from going back.
TEST_F(ChangeQueueTest, MovingARecordBackSkipsAnEntryThatFails) {
  auto a = message();
  auto refused = message();
  auto b = message();
  auto record = store.move({a, refused, b}, archive);
  store.writer().write([&](sql::Connection& c) {
    c.run("CREATE TRIGGER refuse BEFORE UPDATE ON message WHEN old.id = " + std::to_string(refused) +
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  store.moveBack(record);
  EXPECT_EQ(column(a, "pendingFolderId"), std::nullopt);
  EXPECT_EQ(column(refused, "pendingFolderId"), archive);
  EXPECT_EQ(column(b, "pendingFolderId"), std::nullopt);
  EXPECT_EQ(ops(), std::vector<OpRow>{moveOp(refused, archive)});
}

TEST_F(ChangeQueueTest, SnoozeAndWake) {
  auto a = message();
  auto b = message();
  store.snooze({}, Date::fromUnix(5));
  store.snooze({a, b}, Date::fromUnix(2000));
  store.snooze({b}, Date::fromUnix(1000));
  EXPECT_EQ(store.nextSnoozeWake(Date::fromUnix(0)), Date::fromUnix(1000));
  EXPECT_EQ(store.nextSnoozeWake(Date::fromUnix(1000)), Date::fromUnix(2000));
  EXPECT_EQ(store.nextSnoozeWake(Date::fromUnix(2000)), std::nullopt);
  store.snooze({a}, std::nullopt);
  EXPECT_EQ(snoozedUntil(a), std::nullopt);
  EXPECT_TRUE(ops().empty());
}

TEST_F(ChangeQueueTest, ConversationRowsFollowTheEffectiveFolder) {
  auto stays = message({.threadKey = "t"});
  auto leaves = message({.threadKey = "t"});
  auto elsewhere = message({.threadKey = "u"});
  store.move({leaves}, archive);
  auto sorted = [](std::vector<std::int64_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(store.messageRowIDs("acct", "t", std::nullopt)), (std::vector<std::int64_t>{stays, leaves}));
  EXPECT_EQ(store.messageRowIDs("acct", "t", FolderRole::inbox), std::vector<std::int64_t>{stays});
  EXPECT_EQ(store.messageRowIDs("acct", "t", FolderRole::archive), std::vector<std::int64_t>{leaves});
  EXPECT_EQ(store.messageRowIDs("acct", "t", archive), std::vector<std::int64_t>{leaves});
  EXPECT_TRUE(store.messageRowIDs("other", "t", std::nullopt).empty());
  (void)elsewhere;
}

// A conversation with a message in the inbox, one in Work and one in the
// archive: a move of the conversation takes the folder's rows, else the
// role's, else all, and moves only what isn't at the target already.
TEST_F(ChangeQueueTest, AConversationMoveChoosesItsRowsAsItWrites) {
  auto inInbox = message({.threadKey = "t"});
  auto inWork = message({.folderID = work, .threadKey = "t"});
  auto archived = message({.folderID = archive, .threadKey = "t"});
  auto other = message({.threadKey = "u"});
  auto trash = addTestFolder(store, "acct", "Trash", FolderRole::trash);
  struct Case {
    const char* name;
    std::optional<std::int64_t> folder;
    std::optional<FolderRole> role;
    std::vector<std::int64_t> moved;
  };
  const Case cases[] = {
      {"the folder's rows", work, FolderRole::inbox, {inWork}},
      {"the role's rows when the folder shows none", trash, FolderRole::inbox, {inInbox}},
      {"the role's rows without a folder", std::nullopt, FolderRole::inbox, {inInbox}},
      {"all rows when the role has none", std::nullopt, FolderRole::junk, {inInbox, inWork}},
      {"all rows without folder or role", std::nullopt, std::nullopt, {inInbox, inWork}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto record = store.move(Store::ConversationRows{"acct", "t", test.folder, test.role}, FolderRole::archive);
    std::vector<std::int64_t> moved;
    for (const auto& entry : record) moved.push_back(entry.rowID);
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, test.moved);
    store.moveBack(record);
    EXPECT_EQ(column(inInbox, "pendingFolderId"), std::nullopt);
    EXPECT_EQ(column(inWork, "pendingFolderId"), std::nullopt);
  }
  // To one folder, the same choice.
  auto record = store.move(Store::ConversationRows{"acct", "t", std::nullopt, FolderRole::archive}, work);
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0], (Store::MovedMessage{archived, archive}));
  EXPECT_EQ(column(archived, "pendingFolderId"), work);
  EXPECT_EQ(column(other, "pendingFolderId"), std::nullopt);
  EXPECT_TRUE(store.move(Store::ConversationRows{"acct", "none", std::nullopt, std::nullopt}, work).empty());
}

// A batch moves every group in one write; a group the database refuses
// leaves the others moved and says why, and a conversation's inbox rows
// alone are taken when the role is all it asks for.
TEST_F(ChangeQueueTest, ABatchMovesWhatItCanAndSaysWhatFailed) {
  auto a = message({.threadKey = "a"});
  auto sentOfA = message({.folderID = work, .threadKey = "a"});
  auto refused = message({.threadKey = "r"});
  auto archived = message({.folderID = archive, .threadKey = "z"});
  auto loose = message();
  store.writer().write([&](sql::Connection& c) {
    c.run("CREATE TRIGGER refuse BEFORE UPDATE ON message WHEN old.id = " + std::to_string(refused) +
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  const auto inboxOnly = [](std::string threadKey) {
    return Store::ConversationRows{"acct", std::move(threadKey), std::nullopt, FolderRole::inbox, false};
  };
  EXPECT_TRUE(store.moveGroups({}, FolderRole::archive).empty());
  auto results = store.moveGroups(
      {inboxOnly("a"), inboxOnly("r"), inboxOnly("z"), std::vector<std::int64_t>{loose}}, FolderRole::archive);
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[0].moved, (std::vector<Store::MovedMessage>{{a, inbox}}));
  EXPECT_FALSE(results[0].failure);
  EXPECT_TRUE(results[1].moved.empty());
  ASSERT_TRUE(results[1].failure);
  EXPECT_NE(results[1].failure->find("refused"), std::string::npos);
  EXPECT_TRUE(results[2].moved.empty());  // nothing in the inbox: its archived row stays as it is
  EXPECT_FALSE(results[2].failure);
  EXPECT_EQ(results[3].moved, (std::vector<Store::MovedMessage>{{loose, inbox}}));
  EXPECT_EQ(column(a, "pendingFolderId"), archive);
  EXPECT_EQ(column(sentOfA, "pendingFolderId"), std::nullopt);
  EXPECT_EQ(column(refused, "pendingFolderId"), std::nullopt);
  EXPECT_EQ(column(archived, "pendingFolderId"), std::nullopt);

  // To one folder; with nothing refused, all of it in the one write.
  results = store.moveGroups({Store::ConversationRows{"acct", "a", std::nullopt, std::nullopt}}, work);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].moved, (std::vector<Store::MovedMessage>{{a, archive}}));
}

TEST_F(ChangeQueueTest, PendingOpsSkipUnknownKindsAndUsedUpOps) {
  auto row = message();
  store.setFlagged(true, {row});
  store.move({row}, archive);
  store.writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId) VALUES ('acct', 'expunge', ?)", row);
    c.run("INSERT INTO op (accountId, kind, messageRowId) VALUES ('acct', 'delete', ?)", row);
    c.run("INSERT INTO op (accountId, kind, messageRowId, seen) VALUES ('other', 'flags', ?, 1)", row);
  });
  auto pending = store.pendingOps("acct");
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].kind, PendingOp::Kind::flags);
  EXPECT_EQ(pending[0].flagged, true);
  EXPECT_EQ(pending[0].seen, std::nullopt);
  EXPECT_EQ(pending[1].kind, PendingOp::Kind::move);
  EXPECT_EQ(pending[1].targetFolderID, archive);
  EXPECT_EQ(pending[2].kind, PendingOp::Kind::delete_);
  EXPECT_EQ(ops().size(), 5u);  // the unknown kind stays in the table

  for (int i = 0; i < 4; ++i) store.failOp(pending[0].id);
  EXPECT_EQ(store.pendingOps("acct").size(), 3u);
  store.failOp(pending[0].id);
  EXPECT_EQ(store.pendingOps("acct").size(), 2u);
  EXPECT_EQ(ops()[0].attempts, 5);
  EXPECT_EQ(column(row, "flagged"), 1);  // the server's state returns through the next flag sync
}

TEST_F(ChangeQueueTest, AGivenUpMoveShowsTheMessageWhereTheServerHasItAgain) {
  auto row = message();
  store.move({row}, archive);
  auto op = store.pendingOps("acct").at(0);
  for (int i = 0; i < 4; ++i) store.failOp(op.id);
  EXPECT_EQ(column(row, "pendingFolderId"), archive);
  store.failOp(op.id);
  EXPECT_EQ(column(row, "pendingFolderId"), std::nullopt);
  EXPECT_EQ(ops(), std::vector<OpRow>{moveOp(row, archive, 5)});
  EXPECT_TRUE(store.pendingOps("acct").empty());

  // A later move of the same message starts afresh and replaces the record.
  store.move({row}, work);
  EXPECT_EQ(ops(), std::vector<OpRow>{moveOp(row, work)});
}

TEST_F(ChangeQueueTest, AChangeTheServerRefusedGivesWayToTheServersState) {
  auto row = message({.uid = 30});
  store.setFlagged(true, {row});
  auto op = store.pendingOps("acct").at(0);
  const std::vector<ServerFlags> server = {{30, false, false, false}};
  for (int attempt = 1; attempt < Store::kMaxOpAttempts; ++attempt) {
    store.failOp(op.id);
    store.reconcile(inbox, {1, 100}, server);
    EXPECT_EQ(column(row, "flagged"), 1) << attempt;  // still being pushed: the local change stands
  }
  store.failOp(op.id);
  store.reconcile(inbox, {1, 100}, server);
  EXPECT_EQ(column(row, "flagged"), 0);
  store.reconcile(inbox, {1, 100}, {});
  EXPECT_FALSE(exists(row));  // and a refused change no longer keeps a message the server dropped
}

TEST_F(ChangeQueueTest, CompleteOpsInChunks) {
  auto row = message();
  std::vector<std::int64_t> ids;
  store.writer().write([&](sql::Connection& c) {
    for (int i = 0; i < 1202; ++i) {
      c.run("INSERT INTO op (accountId, kind, messageRowId, seen) VALUES ('acct', 'flags', ?, 1)", row);
      ids.push_back(c.lastInsertRowID());
    }
  });
  auto keep = ids.back();
  ids.pop_back();
  ids.push_back(999999);  // unknown ids delete nothing
  store.completeOps(ids);
  store.completeOps({});
  ASSERT_EQ(store.pendingOps("acct").size(), 1u);
  EXPECT_EQ(store.pendingOps("acct")[0].id, keep);
  store.completeOp(keep);
  EXPECT_TRUE(store.pendingOps("acct").empty());
}

// The user may move the message again while the server carries out the
// move: the confirmed move never undoes what the user did since. An Undo
// back to the server folder (which cancelled the queued move) or a move on
// to another folder leaves the row where the user put it, with the move to
// get there queued from its new server place.
TEST_F(ChangeQueueTest, CompleteMove) {
  enum class Meanwhile { nothing, movedOn, undone };
  struct Case {
    const char* name;
    bool copyAlreadyStored;
    Meanwhile meanwhile;
    bool rowSurvives;
  };
  const std::vector<Case> cases = {
      {"confirmed", false, Meanwhile::nothing, true},
      {"copy stored by a header sync first", true, Meanwhile::nothing, false},
      {"moved on again meanwhile", false, Meanwhile::movedOn, true},
      {"undone meanwhile", false, Meanwhile::undone, true},
      {"undone meanwhile, copy stored first", true, Meanwhile::undone, false},
  };
  // The move may have been marked as on its way (the pusher's way now) or
  // not (a queue left by an earlier version): the outcome is the same.
  for (const auto& test : cases) {
    for (bool onItsWay : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (onItsWay ? ", on its way" : ""));
      store.writer().write([](sql::Connection& c) { c.run("DELETE FROM op"); c.run("DELETE FROM message"); });
      auto row = message({.uid = 7});
      store.setSeen(true, {row});
      auto undo = store.move({row}, archive);
      auto moveOpID = store.pendingOps("acct").back().id;
      if (onItsWay) {
        EXPECT_EQ(store.startMoves({moveOpID}), std::vector<std::int64_t>{moveOpID});
      }
      std::optional<std::int64_t> copy;
      if (test.copyAlreadyStored) copy = message({.folderID = archive, .uid = 40});
      if (test.meanwhile == Meanwhile::movedOn) store.move({row}, work);
      if (test.meanwhile == Meanwhile::undone) store.moveBack(undo);
      if (onItsWay) {
        // Only the server's answer can end a move on its way.
        EXPECT_EQ(ops(), (std::vector<OpRow>{seenOp(row, 1), moveOp(row, archive)}));
        EXPECT_TRUE(store.pendingOps("acct").back().inFlight);
      }
      store.completeMove(moveOpID, row, archive, 40);
      EXPECT_EQ(exists(row), test.rowSurvives);
      std::optional<std::int64_t> wanted;
      if (test.meanwhile == Meanwhile::movedOn) wanted = work;
      if (test.meanwhile == Meanwhile::undone) wanted = inbox;
      if (!test.rowSurvives) {
        if (!copy || !wanted) {
          EXPECT_TRUE(ops().empty());  // the message's other ops went with it
          continue;
        }
        // The stored copy is the message now, and goes back for the user.
        EXPECT_EQ(column(*copy, "pendingFolderId"), wanted);
        EXPECT_EQ(ops(), std::vector<OpRow>{moveOp(*copy, *wanted)});
        continue;
      }
      EXPECT_EQ(column(row, "folderId"), archive);
      EXPECT_EQ(column(row, "uid"), 40);
      EXPECT_EQ(column(row, "pendingFolderId"), wanted);
      std::vector<OpRow> expected = {seenOp(row, 1)};
      if (wanted) expected.push_back(moveOp(row, *wanted));
      EXPECT_EQ(ops(), expected);
    }
  }
}

// A move cancelled or replaced before it goes out is not started; one on
// its way that turns out not to have happened (its message still in the
// source, or the server refused it) waits again for the folder the user
// last chose.
TEST_F(ChangeQueueTest, AMoveThatDidNotHappenGivesWayToTheUsersLastChoice) {
  auto row = message({.uid = 7});
  auto undo = store.move({row}, archive);
  auto first = store.pendingOps("acct").back().id;
  store.moveBack(undo);
  EXPECT_TRUE(store.startMoves({first}).empty());
  store.move({row}, archive);
  auto second = store.pendingOps("acct").back().id;
  store.move({row}, work);
  auto third = store.pendingOps("acct").back().id;
  EXPECT_EQ(store.startMoves({second, third}), std::vector<std::int64_t>{third});

  enum class Meanwhile { nothing, movedOn, undone };
  struct Case {
    const char* name;
    Meanwhile meanwhile;
    bool refused;  // failOp; else moveNotMade
    std::vector<OpRow> (*expected)(std::int64_t row, std::int64_t archive, std::int64_t work);
  };
  auto none = [](std::int64_t, std::int64_t, std::int64_t) { return std::vector<OpRow>{}; };
  const std::vector<Case> cases = {
      {"not made", Meanwhile::nothing, false,
       [](std::int64_t r, std::int64_t a, std::int64_t) { return std::vector<OpRow>{moveOp(r, a)}; }},
      {"refused", Meanwhile::nothing, true,
       [](std::int64_t r, std::int64_t a, std::int64_t) { return std::vector<OpRow>{moveOp(r, a, 1)}; }},
      {"not made, undone meanwhile", Meanwhile::undone, false, none},
      {"refused, undone meanwhile", Meanwhile::undone, true, none},
      {"refused, moved on meanwhile", Meanwhile::movedOn, true,
       [](std::int64_t r, std::int64_t, std::int64_t w) { return std::vector<OpRow>{moveOp(r, w)}; }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    store.writer().write([](sql::Connection& c) { c.run("DELETE FROM op"); c.run("DELETE FROM message"); });
    row = message({.uid = 7});
    undo = store.move({row}, archive);
    auto id = store.pendingOps("acct").back().id;
    store.startMoves({id});
    if (test.meanwhile == Meanwhile::movedOn) store.move({row}, work);
    if (test.meanwhile == Meanwhile::undone) store.moveBack(undo);
    test.refused ? store.failOp(id) : store.moveNotMade(id);
    auto expected = test.expected(row, archive, work);
    EXPECT_EQ(ops(), expected);
    EXPECT_EQ(column(row, "folderId"), inbox);
    EXPECT_EQ(column(row, "pendingFolderId"),
              expected.empty() ? std::nullopt : std::optional<std::int64_t>(*expected[0].target));
    for (const auto& op : store.pendingOps("acct")) EXPECT_FALSE(op.inFlight);
  }
}

// The server moved the message but its copy could not be told apart: the
// row keeps the user's last choice, stays shielded from the source's sync
// and is never given up, until the target's header sync stores the copy.
// Then the rows waiting and the new rows with the same Message-ID (or, with
// none, the same sender, subject, date and size) pair one to one in UID
// order when there are exactly as many; other counts wait.
TEST_F(ChangeQueueTest, AMovedMessageWhoseCopyIsNotFoundWaitsForTheHeaderSync) {
  enum class Meanwhile { nothing, undone, movedOn };
  struct Case {
    const char* name;
    std::vector<std::string> messageIDs;  // of the moved rows; "local-..." for none
    std::vector<std::string> copies;      // the Message-IDs the target's sync stores, from UID 30 up
    Meanwhile meanwhile;
    bool joined;
  };
  const std::vector<Case> cases = {
      {"own Message-ID, undone", {"<a@x>"}, {"<a@x>"}, Meanwhile::undone, true},
      {"no Message-ID, undone", {"local-1-7"}, {""}, Meanwhile::undone, true},
      {"no Message-ID, moved on", {"local-1-7"}, {""}, Meanwhile::movedOn, true},
      {"no Message-ID, kept", {"local-1-7"}, {""}, Meanwhile::nothing, true},
      {"twice, undone", {"<a@x>", "<a@x>"}, {"<a@x>", "<a@x>"}, Meanwhile::undone, true},
      {"twice, one copy stored so far", {"<a@x>", "<a@x>"}, {"<a@x>"}, Meanwhile::undone, false},
      {"another message only", {"<a@x>"}, {"<b@x>"}, Meanwhile::undone, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    store.writer().write([](sql::Connection& c) { c.run("DELETE FROM op"); c.run("DELETE FROM message"); });
    std::vector<std::int64_t> rows;
    for (size_t i = 0; i < test.messageIDs.size(); ++i) {
      rows.push_back(message({.uid = static_cast<std::uint32_t>(7 + i), .messageID = test.messageIDs[i],
                              .threadKey = "t"}));
    }
    auto undo = store.move(rows, archive);
    std::vector<std::int64_t> moveOps;
    for (const auto& op : store.pendingOps("acct")) moveOps.push_back(op.id);
    store.startMoves(moveOps, 30);
    if (test.meanwhile == Meanwhile::undone) store.moveBack(undo);
    if (test.meanwhile == Meanwhile::movedOn) store.move(rows, work);
    for (auto id : moveOps) {
      store.awaitMovedCopy(id);
      store.failOp(id);  // a later refusal in the same push neither counts nor ends it
    }
    store.reconcile(inbox, {1, 100}, {});  // the source no longer has them
    for (auto row : rows) EXPECT_TRUE(exists(row));
    EXPECT_EQ(store.pendingOps("acct").size(), rows.size());

    std::vector<IncomingHeader> headers;
    for (size_t i = 0; i < test.copies.size(); ++i) {
      IncomingHeader header;
      header.uid = static_cast<std::uint32_t>(30 + i);
      header.messageID = test.copies[i];
      header.subject = "Subject";
      header.from = {"Someone", "someone@example.com"};
      header.date = Date::fromUnix(1'700'000'000);
      headers.push_back(header);
    }
    store.insertHeaders(headers, "acct", archive);

    std::optional<std::int64_t> wanted;
    if (test.meanwhile == Meanwhile::undone) wanted = inbox;
    if (test.meanwhile == Meanwhile::movedOn) wanted = work;
    auto shown = store.writer().read([](sql::Connection& c) {
      return c.all<std::int64_t>("SELECT COALESCE(pendingFolderId, folderId) FROM message ORDER BY id",
                                 [](const sql::Row& r) { return r.int64(0); });
    });
    if (!test.joined) {
      EXPECT_EQ(shown.size(), rows.size() + test.copies.size());
      EXPECT_EQ(store.pendingOps("acct").size(), rows.size());
      for (const auto& op : store.pendingOps("acct")) EXPECT_TRUE(op.awaitingCopy);
      continue;
    }
    // Each waiting row gave way to its copy, which carries the user's choice.
    for (auto row : rows) EXPECT_FALSE(exists(row));
    EXPECT_EQ(shown, std::vector<std::int64_t>(rows.size(), wanted.value_or(archive)));
    auto left = store.pendingOps("acct");
    EXPECT_EQ(left.size(), wanted ? rows.size() : 0u);
    for (const auto& op : left) {
      EXPECT_EQ(op.targetFolderID, wanted);
      EXPECT_FALSE(op.inFlight);
    }
  }
}

TEST_F(ChangeQueueTest, FolderById) {
  EXPECT_EQ(store.folder(work), (FolderRecord{work, "acct", "Work", FolderRole::other, 0}));
  store.writer().write([&](sql::Connection& c) { c.run("UPDATE folder SET role = 'spam', uidValidity = 9 WHERE id = ?", inbox); });
  EXPECT_EQ(store.folder(inbox), (FolderRecord{inbox, "acct", "INBOX", FolderRole::other, 9}));
  EXPECT_EQ(store.folder(4242), std::nullopt);
}

}  // namespace
}  // namespace quillmere
