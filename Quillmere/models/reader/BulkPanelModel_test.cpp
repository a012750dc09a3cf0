/*
 * Runs the bulk panel against a real application model and store from the shared fixture, checking
 * both the panel's values and the rows its actions leave behind. Each test selects conversations
 * by "account|thread" keys, calls the panel, then looks at the toast, the selection and the stored
 * messages. Store writes can be checked at once, while the model's thread list follows later, so
 * the tests wait before relying on it.
 */
#include "models/reader/BulkPanelModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

class BulkPanelTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    // Only folders of role other are kept; the first test counts on folders[1] being "Work/Plans".
    for (const auto& folder : store().saveFolders("acct", {{"Work", FolderRole::other}, {"Work/Plans", FolderRole::other}}))
      if (folder.role == FolderRole::other) folders.push_back(folder);
    model->reloadUserFolders();
    // The messages are a minute or more apart, with a the newest. Only b and c are seen, which the
    // read and unread cases build on.
    a1 = message(inbox, "a", {.date = kNow - 60});
    b1 = message(inbox, "b", {.date = kNow - 120, .seen = true});
    c1 = message(inbox, "c", {.date = kNow - 180, .seen = true});
    d1 = message(inbox, "d", {.date = kNow - 240});
    e1 = message(inbox, "e", {.date = kNow - 300});
    ASSERT_TRUE(reloadAndWait(5));
    panel.setApp(model.get());
  }

  // The current toast's message, or an empty string when there is no toast.
  std::string shown() { return model->toast() ? model->toast()->message : ""; }

  BulkPanelModel panel;
  std::vector<FolderRecord> folders;
  std::int64_t a1 = 0, b1 = 0, c1 = 0, d1 = 0, e1 = 0;
};

TEST_F(BulkPanelTest, DerivedValuesFollowTheSelection) {
  struct Case {
    std::set<std::string> selected;
    int count, cards;
    const char* markTitle;
    const char* markSymbol;
  };
  // The last case selects six keys, but "acct|gone" matches no conversation, so the count is 5,
  // and the cards stop at 3. One unread conversation in the selection is enough for "Mark as
  // Read".
  const Case cases[] = {
      {{}, 0, 0, "Mark as Unread", "envelope.badge"},
      {{"acct|b", "acct|c"}, 2, 2, "Mark as Unread", "envelope.badge"},
      {{"acct|a", "acct|b"}, 2, 2, "Mark as Read", "envelope.open"},
      {{"acct|a", "acct|b", "acct|c", "acct|d", "acct|e", "acct|gone"}, 5, 3, "Mark as Read", "envelope.open"},
  };
  for (const auto& c : cases) {
    model->setSelectedIDs(c.selected);
    EXPECT_EQ(panel.count(), c.count);
    EXPECT_EQ(panel.countText(), QString::number(c.count) + " conversations selected");
    EXPECT_EQ(panel.cardCount(), c.cards);
    EXPECT_EQ(panel.markTitle(), c.markTitle);
    EXPECT_EQ(panel.markSymbol(), c.markSymbol);
  }

  // The Move To menu: the one account's folders; none across accounts.
  model->setSelectedIDs({"acct|a", "acct|b"});
  const auto items = panel.folderItems();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].toMap()["title"].toString(), "Work");
  EXPECT_EQ(items[1].toMap()["title"].toString(), "Work/Plans");
  testing::addTestAccount(store(), "other", "other@example.com");
  auto otherInbox = testing::addTestFolder(store(), "other", "INBOX", FolderRole::inbox);
  message(otherInbox, "o", {.accountID = "other", .date = kNow - 30});
  // Five conversations from SetUp and the new one make six.
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 6; }));
  model->setSelectedIDs({"acct|a", "other|o"});
  EXPECT_TRUE(panel.folders().empty());
  model->setSelectedIDs({"other|o"});
  EXPECT_TRUE(panel.folders().empty()) << "an account without user folders";

  // Back to the account that has folders, as index 1 would otherwise be out of range and moveTo
  // would do nothing. The toast names the folder "Plans", not its whole path.
  model->setSelectedIDs({"acct|a", "acct|b"});
  panel.moveTo(1);
  EXPECT_EQ(shown(), "Moved 2 to Plans");
  EXPECT_EQ(folderOf(a1), folders[1].id);
}

TEST_F(BulkPanelTest, ArchiveAndDeleteCountOnlyWhatMovedAndUndoPutsItBack) {
  model->setSelectedIDs({"acct|a", "acct|b", "acct|c"});
  panel.archive();
  EXPECT_EQ(shown(), "Archived 3 conversations");
  EXPECT_EQ(model->toast()->symbol, "archivebox.fill");
  EXPECT_EQ(model->toast()->tone, Tone::accent);
  EXPECT_TRUE(model->selectedIDs().empty());
  EXPECT_EQ(folderOf(a1), archive);
  EXPECT_EQ(folderOf(c1), archive);
  model->runToastAction();
  EXPECT_EQ(folderOf(a1), inbox);
  EXPECT_EQ(folderOf(b1), inbox);
  EXPECT_EQ(folderOf(c1), inbox);
  // The undo is already in the store; the wait lets the list show all five again before the next
  // selection.
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 5; }));

  // The store refuses one conversation: it stays, the failure toast says
  // so, and its Undo takes back the two that did move.
  store().writer().write([this](sql::Connection& c) {
    // The trigger aborts each update of d's row and stays for the rest of the test, where the last
    // step uses it again.
    c.run("CREATE TRIGGER refuse BEFORE UPDATE ON message WHEN OLD.id = " + std::to_string(d1) +
          " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  model->setSelectedIDs({"acct|c", "acct|d", "acct|e"});
  panel.moveToTrash();
  EXPECT_EQ(shown(), "Couldn't move these conversations.");
  EXPECT_EQ(model->toast()->tone, Tone::danger);
  EXPECT_EQ(folderOf(c1), trash);
  EXPECT_EQ(folderOf(d1), inbox);
  EXPECT_EQ(folderOf(e1), trash);
  model->runToastAction();
  EXPECT_EQ(folderOf(c1), inbox);
  EXPECT_EQ(folderOf(e1), inbox);

  // One moved of one: the count is singular.
  model->dismissToast();
  // Conversation b isn't touched by the trigger, so this move succeeds.
  model->setSelectedIDs({"acct|b"});
  panel.archive();
  EXPECT_EQ(shown(), "Archived 1 conversation");
  model->runToastAction();

  // Nothing moved, as the store refused it: the failure toast without an
  // Undo, and the selection still ends.
  model->dismissToast();
  model->setSelectedIDs({"acct|d"});
  panel.archive();
  EXPECT_EQ(shown(), "Couldn't move these conversations.");
  EXPECT_FALSE(model->hasToastAction());
  EXPECT_TRUE(model->selectedIDs().empty());
}

// Unlike archiving, these actions leave the selection in place, so the same two conversations can
// be toggled twice.
TEST_F(BulkPanelTest, ReadAndStarActOnTheWholeSelectionAndKeepIt) {
  model->setSelectedIDs({"acct|a", "acct|b"});
  panel.toggleRead();
  EXPECT_EQ(testing::messageColumn(store(), a1, "seen"), "1");
  EXPECT_EQ(model->selectedIDs().size(), 2u);
  // With a unread and b read, the first toggle marks both read. The title changes once the list
  // has caught up, and only then does the second toggle have an all-read selection to mark unread.
  ASSERT_TRUE(waitUntil([&] { return panel.markTitle() == "Mark as Unread"; }));
  panel.toggleRead();
  EXPECT_EQ(testing::messageColumn(store(), b1, "seen"), "0");
  panel.star();
  EXPECT_EQ(testing::messageColumn(store(), a1, "flagged"), "1");
  EXPECT_EQ(model->toast(), std::nullopt);
}

}  // namespace
}  // namespace quillmere
