#include <gtest/gtest.h>

#include <algorithm>

#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"

namespace quillmere {
namespace {

using testing::addTestFolder;
using testing::addMessage;
using testing::makeHeader;

std::vector<std::string> paths(const std::vector<FolderRecord>& folders) {
  std::vector<std::string> result;
  for (const auto& folder : folders) result.push_back(folder.path);
  std::sort(result.begin(), result.end());
  return result;
}

std::int64_t count(Store& store, const std::string& sql) {
  return store.writer().read([&](sql::Connection& c) { return *c.int64(sql); });
}

TEST(StoreFolders, UpsertKeepsIdAndUIDValidityAndTakesTheNewRole) {
  Store store(std::nullopt);
  auto saved = store.saveFolders("a", {{"INBOX", FolderRole::other}, {"Sent", FolderRole::sent}});
  ASSERT_EQ(saved.size(), 2u);
  store.setUIDValidity(77, saved[0].id);
  EXPECT_EQ(store.saveFolders("a", {}), store.folders("a"));
  auto again = store.saveFolders("a", {{"INBOX", FolderRole::inbox}});
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0], (FolderRecord{saved[0].id, "a", "INBOX", FolderRole::inbox, 77}));
  EXPECT_EQ(again[1], saved[1]);
  EXPECT_TRUE(store.folders("b").empty());
}

TEST(StoreFolders, UserFoldersLeaveOutSystemFolders) {
  Store store(std::nullopt);
  store.saveFolders("b", {{"zeta", FolderRole::other}});
  store.saveFolders("a", {{"[Gmail]/All Mail", FolderRole::other},
                          {"Inbox", FolderRole::other},
                          {"Receipts", FolderRole::other},
                          {"archive", FolderRole::other},
                          {"Sent", FolderRole::sent}});
  auto user = store.userFolders();
  std::vector<std::string> order;
  for (const auto& folder : user) order.push_back(folder.accountID + ":" + folder.path);
  EXPECT_EQ(order, (std::vector<std::string>{"a:archive", "a:Receipts", "b:zeta"}));
}

TEST(StoreFolders, RenameMovesTheSubtreeOnly) {
  Store store(std::nullopt);
  store.saveFolders("a", {{"Projects", FolderRole::other},
                          {"Projects/2024", FolderRole::other},
                          {"Projects/2024/Q1", FolderRole::other},
                          {"Projects2024", FolderRole::other},
                          {"projects/x", FolderRole::other},  // another folder: paths are case-sensitive
                          {"100%_done", FolderRole::other},
                          {"100%_done/a", FolderRole::other},
                          {"100xxdone/b", FolderRole::other}});
  auto ids = store.folders("a");
  store.renameFolder("a", "Projects", "Work", "/");
  store.renameFolder("a", "100%_done", "Done", "/");
  EXPECT_EQ(paths(store.folders("a")),
            (std::vector<std::string>{"100xxdone/b", "Done", "Done/a", "Projects2024", "Work", "Work/2024", "Work/2024/Q1",
                                      "projects/x"}));
  // Ids stay.
  EXPECT_EQ(store.folder(ids[1].id)->path, "Work/2024");
}

TEST(StoreFolders, RenameOntoATakenPathChangesNothing) {
  Store store(std::nullopt);
  store.saveFolders("a", {{"A", FolderRole::other}, {"A/x", FolderRole::other}, {"B", FolderRole::other},
                          {"C/x", FolderRole::other}});
  EXPECT_ANY_THROW(store.renameFolder("a", "A", "B", "/"));
  // The folder itself is renamed first; its child collides, and the whole rename rolls back.
  EXPECT_ANY_THROW(store.renameFolder("a", "A", "C", "/"));
  EXPECT_EQ(paths(store.folders("a")), (std::vector<std::string>{"A", "A/x", "B", "C/x"}));
}

TEST(StoreFolders, RemoveTakesTheSubtreeWithItsMessagesAndQueuedChanges) {
  Store store(std::nullopt);
  auto lists = addTestFolder(store, "a", "Lists", FolderRole::other);
  auto slash = addTestFolder(store, "a", "Lists/a", FolderRole::other);
  auto dot = addTestFolder(store, "a", "Lists.b", FolderRole::other);
  auto serv = addTestFolder(store, "a", "Listserv", FolderRole::other);
  auto other = addTestFolder(store, "a", "lists/c", FolderRole::other);
  auto inbox = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto m1 = addMessage(store, "a", lists, makeHeader(1, "<1@x>"));
  addMessage(store, "a", slash, makeHeader(1, "<2@x>"));
  addMessage(store, "a", dot, makeHeader(1, "<3@x>"));
  auto kept = addMessage(store, "a", serv, makeHeader(1, "<4@x>"));
  auto inboxRow = addMessage(store, "a", inbox, makeHeader(1, "<5@x>"));
  store.writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId, seen) VALUES ('a', 'flags', ?, 1)", m1);
    c.run("INSERT INTO op (accountId, kind, messageRowId, targetFolderId) VALUES ('a', 'move', ?, ?)", inboxRow, lists);
  });
  store.removeFolder("a", "Lists");
  EXPECT_EQ(paths(store.folders("a")), (std::vector<std::string>{"INBOX", "Listserv", "lists/c"}));
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM message"), 2);
  EXPECT_EQ(testing::messageColumn(store, kept, "uid"), "1");
  // The move whose message lies elsewhere is not touched.
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM op"), 1);
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM op WHERE kind = 'move'"), 1);
  (void)other;
  store.removeFolder("a", "Nothing");  // no match: nothing happens
  EXPECT_EQ(store.folders("a").size(), 3u);
}

TEST(StoreFolders, UIDValidityChangeDropsTheFolderOnlyWhenItReallyChanged) {
  Store store(std::nullopt);
  auto folder = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto row = addMessage(store, "a", folder, makeHeader(5, "<1@x>"));
  store.writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId, seen) VALUES ('a', 'flags', ?, 1)", row);
  });
  store.setUIDValidity(10, folder);  // over 0: nothing deleted
  store.setUIDValidity(10, folder);  // same: nothing deleted
  EXPECT_EQ(store.extent(folder), (FolderExtent{1, 5, 5}));
  store.setUIDValidity(11, folder);  // changed: everything goes, queued changes too
  EXPECT_EQ(store.extent(folder), (FolderExtent{0, 0, 0}));
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM op"), 0);
  EXPECT_EQ(store.folder(folder)->uidValidity, 11);
}

TEST(StoreFolders, DeleteAllMessagesKeepsQueuedOnesAndExtentCountsServerCopies) {
  Store store(std::nullopt);
  auto inbox = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto archive = addTestFolder(store, "a", "Archive", FolderRole::archive);
  auto queued = addMessage(store, "a", inbox, makeHeader(3, "<1@x>"));
  addMessage(store, "a", inbox, makeHeader(9, "<2@x>"));
  auto moved = addMessage(store, "a", inbox, makeHeader(12, "<3@x>"));
  store.writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId, seen) VALUES ('a', 'flags', ?, 1)", queued);
    c.run("UPDATE message SET pendingFolderId = ? WHERE id = ?", archive, moved);
  });
  EXPECT_EQ(store.extent(inbox), (FolderExtent{3, 3, 12}));
  EXPECT_EQ(store.extent(archive), (FolderExtent{0, 0, 0}));
  EXPECT_EQ(store.extent(999), (FolderExtent{0, 0, 0}));
  store.deleteAllMessages(inbox);
  EXPECT_EQ(store.extent(inbox), (FolderExtent{1, 3, 3}));
}

}  // namespace
}  // namespace quillmere
