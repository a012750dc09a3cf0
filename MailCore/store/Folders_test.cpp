/*
 * Checks how Store keeps its folder rows: saving, listing, renaming and removing them, and
 * reconciling them with what a server reports. Each test seeds a new Store through saveFolders or
 * the support helpers, calls the methods under test, then reads the result back through folders(),
 * extent() or raw SQL counts. Queued changes and pending moves decide what may be deleted, so
 * several tests put op rows or pendingFolderId in place first, by direct SQL or through setSeen
 * and move. The last test follows the same folder events through to the drafts they make due
 * again.
 */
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

// Sorted so that a comparison doesn't depend on the order the store returns. The sort is by byte,
// so expected lists put capitals first: "Work" comes before "projects/x".
std::vector<std::string> paths(const std::vector<FolderRecord>& folders) {
  std::vector<std::string> result;
  for (const auto& folder : folders) result.push_back(folder.path);
  std::sort(result.begin(), result.end());
  return result;
}

// The result is dereferenced unchecked, so the statement must yield a non-null integer; COUNT(*)
// does so even over no rows.
std::int64_t count(Store& store, const std::string& sql) {
  return store.writer().read([&](sql::Connection& c) { return *c.int64(sql); });
}

TEST(StoreFolders, UpsertKeepsIdAndUIDValidityAndTakesTheNewRole) {
  Store store(std::nullopt);
  auto saved = store.saveFolders("a", {{"INBOX", FolderRole::other}, {"Sent", FolderRole::sent}});
  ASSERT_EQ(saved.size(), 2u);
  // A value other than the initial 0, so that the later upsert can be seen to leave it alone.
  store.setUIDValidity(77, saved[0].id);
  // Saving an empty list removes nothing and still returns the account's whole set of folders.
  EXPECT_EQ(store.saveFolders("a", {}), store.folders("a"));
  auto again = store.saveFolders("a", {{"INBOX", FolderRole::inbox}});
  ASSERT_EQ(again.size(), 2u);
  // Only the role differs from the first save. A changed id would cut messages off from their
  // folder, and a lost 77 would make the next sync see a new UIDVALIDITY.
  EXPECT_EQ(again[0], (FolderRecord{saved[0].id, "a", "INBOX", FolderRole::inbox, 77}));
  EXPECT_EQ(again[1], saved[1]);
  EXPECT_TRUE(store.folders("b").empty());
}

TEST(StoreFolders, UserFoldersLeaveOutSystemFolders) {
  Store store(std::nullopt);
  store.saveFolders("b", {{"zeta", FolderRole::other}});
  // "Inbox" and "[Gmail]/All Mail" have the role other, yet are expected to be left out, so the
  // role alone can't decide what counts as a user folder.
  store.saveFolders("a", {{"[Gmail]/All Mail", FolderRole::other},
                          {"Inbox", FolderRole::other},
                          {"Receipts", FolderRole::other},
                          {"archive", FolderRole::other},
                          {"Sent", FolderRole::sent}});
  auto user = store.userFolders();
  std::vector<std::string> order;
  for (const auto& folder : user) order.push_back(folder.accountID + ":" + folder.path);
  // Order is by account, then by path without regard to case: "archive" precedes "Receipts"
  // although 'R' is the smaller byte, and "zeta" comes last although it was saved first.
  EXPECT_EQ(order, (std::vector<std::string>{"a:archive", "a:Receipts", "b:zeta"}));
}

TEST(StoreFolders, RenameMovesTheSubtreeOnly) {
  Store store(std::nullopt);
  // Projects2024 shares the prefix but lacks the delimiter after it, so it must not move with
  // Projects.
  store.saveFolders("a", {{"Projects", FolderRole::other},
                          {"Projects/2024", FolderRole::other},
                          {"Projects/2024/Q1", FolderRole::other},
                          {"Projects2024", FolderRole::other},
                          {"projects/x", FolderRole::other},  // another folder: paths are case-sensitive
                          {"100%_done", FolderRole::other},
                          {"100%_done/a", FolderRole::other},
                          {"100xxdone/b", FolderRole::other}});
  // Taken before the renames. The id check at the end relies on ids[1] being Projects/2024, the
  // second folder saved.
  auto ids = store.folders("a");
  store.renameFolder("a", "Projects", "Work", "/");
  // '%' and '_' are LIKE wildcards. Used unescaped as a pattern, "100%_done/%" would also match
  // "100xxdone/b" ('%' and '_' each taking an x) and move it under Done.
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
  // Here the target path itself is taken. In the second attempt C is free, but A/x would become
  // C/x, which exists.
  EXPECT_ANY_THROW(store.renameFolder("a", "A", "B", "/"));
  // The folder itself is renamed first; its child collides, and the whole rename rolls back.
  EXPECT_ANY_THROW(store.renameFolder("a", "A", "C", "/"));
  // Finding "A" rather than "C" shows the rollback: a rename that kept its first step would leave
  // C beside an orphaned A/x.
  EXPECT_EQ(paths(store.folders("a")), (std::vector<std::string>{"A", "A/x", "B", "C/x"}));
}

// removeFolder is given no delimiter, so children under both '/' and '.' must go. Listserv goes on
// with a letter after the prefix and lists/c differs in case, so both stay.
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
  // Two queued changes that touch Lists in different ways: the first belongs to a message inside
  // it, the second only names it as the target of a message in INBOX.
  store.writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId, seen) VALUES ('a', 'flags', ?, 1)", m1);
    c.run("INSERT INTO op (accountId, kind, messageRowId, targetFolderId) VALUES ('a', 'move', ?, ?)", inboxRow, lists);
  });
  store.removeFolder("a", "Lists");
  EXPECT_EQ(paths(store.folders("a")), (std::vector<std::string>{"INBOX", "Listserv", "lists/c"}));
  // Five messages were added, one in each folder but lists/c; those in Lists, Lists/a and Lists.b
  // are gone.
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM message"), 2);
  EXPECT_EQ(testing::messageColumn(store, kept, "uid"), "1");
  // The move whose message lies elsewhere is not touched.
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM op"), 1);
  // The total of one doesn't tell which change survived; this shows that the flag change went with
  // its message.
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
  // An extent is the message count, the lowest UID and the highest UID, so a single message with
  // UID 5 gives 1, 5, 5.
  EXPECT_EQ(store.extent(folder), (FolderExtent{1, 5, 5}));
  store.setUIDValidity(11, folder);  // changed: everything goes, queued changes too
  EXPECT_EQ(store.extent(folder), (FolderExtent{0, 0, 0}));
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM op"), 0);
  // The folder row outlives its messages under the same id and takes the new value.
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
    // Marks the move on the message without an op row, so this message counts as leaving the inbox
    // but has nothing queued.
    c.run("UPDATE message SET pendingFolderId = ? WHERE id = ?", archive, moved);
  });
  // UID 12 still counts for the inbox, and not for the archive below, because the server's copy
  // stays there until the move is carried out.
  EXPECT_EQ(store.extent(inbox), (FolderExtent{3, 3, 12}));
  EXPECT_EQ(store.extent(archive), (FolderExtent{0, 0, 0}));
  // An unknown folder id gives zeros, the same as an empty folder, and no error.
  EXPECT_EQ(store.extent(999), (FolderExtent{0, 0, 0}));
  store.deleteAllMessages(inbox);
  // UID 3 stays because an op row refers to it. UID 12 goes despite its pendingFolderId: the op
  // row is what protects a message.
  EXPECT_EQ(store.extent(inbox), (FolderExtent{1, 3, 3}));
}

// Deleted drafts count too while their uploaded copy is still to be removed. The cast to signed
// allows comparison with plain integer literals.
std::int64_t draftCount(Store& store, const std::string& accountID) {
  return static_cast<std::int64_t>(store.dirtyDrafts(accountID).size());
}

// What another client's rename or delete leaves after a complete listing:
// the gone folder's rows go (with it, once nothing points at it); a row
// whose change is still on its way stays until that change is settled; a
// move into the gone folder is given up and reported; a new folder takes
// the listed delimiter.
TEST(StoreFolders, ACompleteListingDropsFoldersTheServerNoLongerHas) {
  Store store(std::nullopt);
  auto inbox = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto renamed = addTestFolder(store, "a", "Projects/2026/Q4", FolderRole::other);
  auto pending = addTestFolder(store, "a", "Waiting", FolderRole::other);
  auto target = addTestFolder(store, "a", "Receipts", FolderRole::other);
  // Same path in another account, to show that a listing for "a" doesn't reach into "b".
  auto other = addTestFolder(store, "b", "Receipts", FolderRole::other);
  // Made here for an archive before the server had one: the push makes it.
  auto archive = addTestFolder(store, "a", "Archive", FolderRole::archive);
  for (std::uint32_t uid = 1; uid <= 3; ++uid) addMessage(store, "a", renamed, makeHeader(uid, "<q4-" + std::to_string(uid) + "@x>"));
  auto flagged = addMessage(store, "a", pending, makeHeader(1, "<w1@x>"));
  addMessage(store, "a", pending, makeHeader(2, "<w2@x>"));
  auto filed = addMessage(store, "a", inbox, makeHeader(7, "<i7@x>"));
  // Queues the flag change that keeps this row, and through it the Waiting folder, over the first
  // listing.
  store.setSeen(true, {flagged});
  store.move(std::vector<std::int64_t>{filed}, target);
  auto archived = addMessage(store, "a", inbox, makeHeader(8, "<i8@x>"));
  store.move(std::vector<std::int64_t>{archived}, archive);
  addMessage(store, "b", other, makeHeader(1, "<b1@x>"));

  // Leaves out four folders of "a": Projects/2026/Q4, Waiting, Receipts and Archive. Each one
  // meets a different rule.
  auto saved = store.saveListing("a", {{"INBOX", FolderRole::inbox, "/"}, {"Projects/2026/Q4-done", FolderRole::other, "/"}});

  EXPECT_EQ(paths(saved.folders), (std::vector<std::string>{"Archive", "INBOX", "Projects/2026/Q4-done", "Waiting"}));
  // Receipts and Archive are both unlisted targets of a queued move. Only Receipts, with the role
  // other, is given up; the archive folder and its move stay.
  EXPECT_EQ(paths(saved.abandonedMoveTargets), (std::vector<std::string>{"Receipts"}));
  EXPECT_EQ(testing::messageColumn(store, archived, "pendingFolderId"), std::to_string(archive));
  EXPECT_EQ(store.extent(renamed).count, 0);
  // Kept for its queued flag change only; its neighbour went.
  EXPECT_EQ(store.extent(pending), (FolderExtent{1, 1, 1}));
  // The move was given up: the message shows in its inbox again.
  EXPECT_EQ(testing::messageColumn(store, filed, "pendingFolderId"), "NULL");
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM op WHERE kind = 'move'"), 1);
  EXPECT_EQ(store.folders("b").size(), 1u);
  for (const auto& folder : saved.folders) {
    // Waiting and Archive weren't in the listing, so they had no delimiter to take from it.
    if (folder.path != "Waiting" && folder.path != "Archive") EXPECT_EQ(folder.delimiter, "/") << folder.path;
  }

  // Once the push has settled the change, the next listing takes the rest.
  store.completeOps({*store.writer().read(
      [](sql::Connection& c) { return c.int64("SELECT id FROM op WHERE kind = 'flags'"); })});
  saved = store.saveListing("a", {{"INBOX", FolderRole::inbox, "/"}, {"Projects/2026/Q4-done", FolderRole::other, "/"}});
  EXPECT_EQ(paths(saved.folders), (std::vector<std::string>{"Archive", "INBOX", "Projects/2026/Q4-done"}));
  EXPECT_TRUE(saved.abandonedMoveTargets.empty());
  // Of the seven messages in "a", only the two in INBOX are left: the one whose move was given up
  // and the one still on its way to Archive.
  EXPECT_EQ(count(store, "SELECT COUNT(*) FROM message WHERE accountId = 'a'"), 2);

  // A listing without INBOX is cut short: nothing is dropped on its word.
  saved = store.saveListing("a", {{"Projects/2026/Q4-done", FolderRole::other, "/"}});
  EXPECT_EQ(saved.folders.size(), 3u);
}

// The copies the drafts were uploaded as go with a Drafts folder that is
// made anew (another UIDVALIDITY) or gone: each live draft is due again.
TEST(StoreFolders, ALostDraftsFolderQueuesEveryLiveDraftForUploadAgain) {
  // Both ways of losing the folder must end in the same state, so each runs the whole scenario on
  // a new store.
  for (bool recreated : {true, false}) {
    SCOPED_TRACE(recreated ? "recreated" : "gone");
    Store store(std::nullopt);
    addTestFolder(store, "a", "INBOX", FolderRole::inbox);
    auto drafts = addTestFolder(store, "a", "Drafts", FolderRole::drafts);
    store.setUIDValidity(100, drafts);
    OutgoingMessage message;
    message.accountID = "a";
    message.subject = "Plans";
    auto first = store.saveDraft(std::nullopt, message);
    auto second = store.saveDraft(std::nullopt, message);
    auto deleted = store.saveDraft(std::nullopt, message);
    store.markDraftUploaded(first, 11, 1, 100);
    store.markDraftUploaded(second, 12, 1, 100);
    store.markDraftUploaded(deleted, 13, 1, 100);
    store.deleteDraft(deleted);
    // The two live drafts are uploaded and so not due. Without this check, the three found at the
    // end could have been due all along.
    ASSERT_EQ(draftCount(store, "a"), 1);  // the deleted one, to remove its copy

    store.setUIDValidity(100, drafts);  // unchanged: nothing to do
    EXPECT_EQ(draftCount(store, "a"), 1);
    if (recreated) {
      store.setUIDValidity(200, drafts);
    } else {
      // INBOX is named, so the listing counts as complete and the absence of Drafts is believed.
      store.saveListing("a", {{"INBOX", FolderRole::inbox, "/"}});
    }
    auto due = store.dirtyDrafts("a");
    ASSERT_EQ(due.size(), 3u);
    // With the old UID forgotten, the next upload can't mistake it for a copy in the new folder.
    // The deleted draft stays due as a deletion.
    EXPECT_FALSE(due[0].serverUID);
    EXPECT_FALSE(due[1].serverUID);
    EXPECT_TRUE(due[2].isDeleted);
  }
}

}  // namespace
}  // namespace quillmere
