/*
 * Tests how local drafts are saved, uploaded, deleted and moved between accounts. The tests play
 * the uploader's part themselves: they read the dirty drafts, record a server UID with
 * markDraftUploaded and check what is still due. A draft is dirty while its revision is above the
 * uploaded one, and most checks rest on that comparison. Others add synced message rows to see
 * which of them a draft is matched with, or overwrite a payload to see how an unreadable draft is
 * treated.
 */
#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestFolder;
using testing::addTestMessage;

OutgoingMessage draftText(const std::string& text, const std::string& accountID = "acct") {
  OutgoingMessage message;
  message.accountID = accountID;
  message.subject = "Plans";
  message.text = text;
  return message;
}

class DraftsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the exact row counts below see only that
  // test's drafts.
  Store store{std::nullopt};

  // In order of draft id, not of revision. Deleted drafts that still wait for the uploader are
  // included.
  std::vector<std::int64_t> dirtyRevisions(const std::string& accountID = "acct") {
    std::vector<std::int64_t> revisions;
    for (const auto& draft : store.dirtyDrafts(accountID)) revisions.push_back(draft.revision);
    return revisions;
  }
  // Counts the table itself, so it also sees deleted drafts and those with an unreadable payload.
  std::int64_t rows() {
    return store.writer().read([](sql::Connection& c) { return *c.int64("SELECT COUNT(*) FROM draft"); });
  }
};

TEST_F(DraftsTest, RevisionsKeepASaveDuringAnUploadDirty) {
  auto first = store.saveDraft(std::nullopt, draftText("one"));
  auto second = store.saveDraft(std::nullopt, draftText("other"));
  EXPECT_NE(first, second);
  EXPECT_EQ(store.saveDraft(first, draftText("two")), first);
  EXPECT_EQ(dirtyRevisions(), (std::vector<std::int64_t>{2, 1}));

  auto uploading = store.dirtyDrafts("acct").at(0);
  EXPECT_EQ(uploading.message, draftText("two"));
  store.saveDraft(first, draftText("three"));  // saved while the upload runs
  // Records revision 2 while the draft is already at 3, so the text saved in between is still due.
  // Marking it by id alone would lose that text on the server.
  store.markDraftUploaded(first, 77, uploading.revision);
  EXPECT_EQ(dirtyRevisions(), (std::vector<std::int64_t>{3, 1}));
  EXPECT_EQ(store.dirtyDrafts("acct").at(0).serverUID, 77u);

  store.markDraftUploaded(first, 78, 3);
  store.markDraftUploaded(second, 79, 1);
  EXPECT_TRUE(dirtyRevisions().empty());
  store.saveDraft(first, draftText("four"));
  EXPECT_EQ(dirtyRevisions(), (std::vector<std::int64_t>{4}));
}

TEST_F(DraftsTest, DeletingAnUploadedDraftLeavesItForTheUploader) {
  auto local = store.saveDraft(std::nullopt, draftText("never uploaded"));
  auto uploaded = store.saveDraft(std::nullopt, draftText("uploaded"));
  store.markDraftUploaded(uploaded, 12, 1);

  store.deleteDraft(local);
  store.deleteDraft(uploaded);
  // An unknown id matches no row and changes nothing.
  store.deleteDraft(999);
  EXPECT_EQ(rows(), 1);
  auto dirty = store.dirtyDrafts("acct");
  ASSERT_EQ(dirty.size(), 1u);
  // Deleting raised the revision from 1 to 2, above the uploaded 1, which is what brings the row
  // back to the uploader with its UID 12.
  EXPECT_EQ(dirty[0], (LocalDraft{uploaded, "acct", draftText("uploaded"), 2, 12u, true}));

  // Saving under the id of a deleted draft starts a new one.
  auto fresh = store.saveDraft(uploaded, draftText("again"));
  EXPECT_NE(fresh, uploaded);
  store.removeDraft(uploaded);
  EXPECT_EQ(rows(), 1);
}

// The synced copy of an uploaded draft goes with the draft; rows that only
// share its UID stay.
TEST_F(DraftsTest, DeletingAnUploadedDraftDeletesItsSyncedCopy) {
  auto drafts = addTestFolder(store, "acct", "Drafts", FolderRole::drafts);
  auto inbox = addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  auto otherDrafts = addTestFolder(store, "other", "Drafts", FolderRole::drafts);
  auto copy = addTestMessage(store, {.folderID = drafts, .uid = 12});
  // Waits to be moved to the inbox, but its folder is still Drafts, and the deletion goes by that
  // folder.
  auto movedCopy = addTestMessage(store, {.folderID = drafts, .uid = 14, .pendingFolderID = inbox});
  auto neighbour = addTestMessage(store, {.folderID = drafts, .uid = 13});
  auto sameUIDInInbox = addTestMessage(store, {.folderID = inbox, .uid = 12});
  auto otherAccount = addTestMessage(store, {.accountID = "other", .folderID = otherDrafts, .uid = 12});
  auto exists = [&](std::int64_t row) {
    return store.writer().read(
        [row](sql::Connection& c) { return c.int64("SELECT 1 FROM message WHERE id = ?", row).has_value(); });
  };

  auto uploaded = store.saveDraft(std::nullopt, draftText("uploaded"));
  store.markDraftUploaded(uploaded, 12, 1);
  auto moved = store.saveDraft(std::nullopt, draftText("moved out of Drafts here, still there on the server"));
  store.markDraftUploaded(moved, 14, 1);
  auto local = store.saveDraft(std::nullopt, draftText("never uploaded"));
  // Has no UID and no upload Message-ID, so its row simply goes and no message is touched.
  store.deleteDraft(local);
  EXPECT_TRUE(exists(copy));

  store.deleteDraft(uploaded);
  store.deleteDraft(moved);
  EXPECT_FALSE(exists(copy));
  EXPECT_FALSE(exists(movedCopy));
  EXPECT_TRUE(exists(neighbour));
  EXPECT_TRUE(exists(sameUIDInInbox));
  EXPECT_TRUE(exists(otherAccount));
  EXPECT_EQ(store.dirtyDrafts("acct").size(), 2u);  // the uploader still removes the server's copies

  // A Drafts folder made anew holds another message under that UID.
  store.writer().write([&](sql::Connection& c) { c.run("UPDATE folder SET uidValidity = 900 WHERE id = ?", drafts); });
  auto renewed = store.saveDraft(std::nullopt, draftText("uploaded to the old folder"));
  store.markDraftUploaded(renewed, 13, 1, 800);
  store.deleteDraft(renewed);
  EXPECT_TRUE(exists(neighbour));
}

TEST_F(DraftsTest, LocalDraftForAServerCopyInTheDraftsFolder) {
  auto drafts = addTestFolder(store, "acct", "Drafts", FolderRole::drafts);
  auto inbox = addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  auto otherDrafts = addTestFolder(store, "other", "Drafts", FolderRole::drafts);
  auto copy = addTestMessage(store, {.folderID = drafts, .uid = 12});
  auto sameUIDInInbox = addTestMessage(store, {.folderID = inbox, .uid = 12});
  auto otherAccount = addTestMessage(store, {.accountID = "other", .folderID = otherDrafts, .uid = 12});
  auto id = store.saveDraft(std::nullopt, draftText("body"));
  store.markDraftUploaded(id, 12, 1);

  ASSERT_TRUE(store.localDraft(copy));
  EXPECT_EQ(store.localDraft(copy)->id, id);
  EXPECT_EQ(store.localDraft(sameUIDInInbox), std::nullopt);
  EXPECT_EQ(store.localDraft(otherAccount), std::nullopt);

  // Moved locally out of Drafts: still found by where the server has it.
  store.move({copy}, inbox);
  EXPECT_TRUE(store.localDraft(copy));

  store.writer().write([&](sql::Connection& c) { c.run("UPDATE draft SET payload = 'garbage' WHERE id = ?", id); });
  EXPECT_EQ(store.localDraft(copy), std::nullopt);
  // Saving checks that the row exists and is live but does not decode the old payload, so it can
  // overwrite garbage under the same id.
  store.saveDraft(id, draftText("repaired"));  // a save replaces the unreadable payload
  EXPECT_EQ(store.localDraft(copy)->message, draftText("repaired"));
  EXPECT_EQ(rows(), 1);
}

TEST_F(DraftsTest, GarbagePayloadIsSkippedByDirtyDraftsAndKept) {
  auto good = store.saveDraft(std::nullopt, draftText("fine"));
  auto bad = store.saveDraft(std::nullopt, draftText("soon garbage"));
  store.writer().write([&](sql::Connection& c) { c.run("UPDATE draft SET payload = x'00ff10' WHERE id = ?", bad); });
  auto dirty = store.dirtyDrafts("acct");
  ASSERT_EQ(dirty.size(), 1u);
  EXPECT_EQ(dirty[0].id, good);
  EXPECT_EQ(rows(), 2);
  // Deleting does not read the payload either, and a draft never uploaded leaves no row behind.
  store.deleteDraft(bad);
  EXPECT_EQ(rows(), 1);
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

TEST_F(DraftsTest, ADraftChangingAccountLeavesItsCopyToTheOldAccount) {
  auto id = store.saveDraft(std::nullopt, draftText("body", "old"));
  store.markDraftUploaded(id, 12, 1, 777);
  // The id stays with the draft. The old account gets a new row, already deleted, that carries UID
  // 12 and validity 777 for the uploader.
  EXPECT_EQ(store.saveDraft(id, draftText("body", "new")), id);

  auto moved = store.dirtyDrafts("new");
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].id, id);
  EXPECT_EQ(moved[0].serverUID, std::nullopt);  // no UID of the old folder in the new account
  EXPECT_EQ(moved[0].serverUIDValidity, std::nullopt);
  auto left = store.dirtyDrafts("old");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].isDeleted);
  EXPECT_EQ(left[0].serverUID, 12u);
  EXPECT_EQ(left[0].serverUIDValidity, 777u);

  // Saving again in the same account leaves the copy where it is.
  store.markDraftUploaded(id, 30, moved[0].revision, 5);
  // The account is unchanged, so UID 30 is kept and the old account still has one row, not two.
  store.saveDraft(id, draftText("again", "new"));
  EXPECT_EQ(store.dirtyDrafts("new")[0].serverUID, 30u);
  EXPECT_EQ(store.dirtyDrafts("old").size(), 1u);
}

}  // namespace
}  // namespace quillmere
