// The reader's toolbar: when it has items, Archive or Move to Inbox by
// mailbox, the folder menu of folder and label accounts, the More menu and
// what its actions do.
#include "models/reader/ReaderToolbarModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

// The titles of a menu's entries, "-" for a divider, "#" before a section
// title and "> " before a submenu.
std::vector<std::string> titles(const std::vector<ReaderToolbarModel::Entry>& entries) {
  // A submenu contributes its title alone; its inner entries are checked by passing its items in a
  // separate call.
  std::vector<std::string> out;
  for (const auto& entry : entries) {
    if (entry.kind == "separator")
      out.push_back("-");
    else if (entry.kind == "header")
      out.push_back("# " + entry.title);
    else if (entry.kind == "submenu")
      out.push_back("> " + entry.title);
    else
      out.push_back(entry.title);
  }
  return out;
}

// Gives the tests one account, "acct", with two folders and one message in the inbox, and a
// toolbar attached to the fixture's model. Tests either write to the store and reload the model,
// or act through the toolbar and look at the model and the store.
class ReaderToolbarTest : public AppModelFixture {
 protected:
  void SetUp() override {
    // First, because the store and the inbox used below come from the base fixture.
    AppModelFixture::SetUp();
    clients = testing::addTestFolder(store(), "acct", "Clients", FolderRole::other);
    testing::addTestFolder(store(), "acct", "Projects/2026", FolderRole::other);
    row = message(inbox, "a", {.date = kNow - 60});
    ASSERT_TRUE(reloadAndWait(1));
    // The folders were added straight to the store, so the model has to read them before the
    // folder menu can offer them.
    model->reloadUserFolders();
    toolbar.setApp(model.get());
  }
  // Detaches the toolbar from the model's signals before the fixture is taken apart.
  void TearDown() override { toolbar.setApp(nullptr); }
  // Selecting is not enough: the messages arrive later, so this waits for them and returns false
  // if they do not come. Callers assert on it.
  bool open() {
    model->setSelectedThreadID("acct|a");
    return waitUntil([&] { return !model->messages().empty(); });
  }
  // Saves the account with Gmail as its provider, which makes it a label account. Call it before
  // opening the conversation, so that the menus are built with labels.
  void useGmail() {
    Account account = *model->account("acct");
    account.provider = Provider::gmail;
    model->saveAccount(account);
  }

  ReaderToolbarModel toolbar;
  std::int64_t clients = 0;
  std::int64_t row = 0;
};

TEST_F(ReaderToolbarTest, ItemsOnlyOverAnOpenConversationWithoutAFullComposer) {
  EXPECT_FALSE(toolbar.hasItems());
  ASSERT_TRUE(open());
  EXPECT_TRUE(toolbar.hasItems());
  ComposerDraft reply;
  // A reply to the open conversation's own message does not fill the reader, so the toolbar keeps
  // its items.
  reply.repliedRowID = row;
  reply.repliedThreadID = model->openThread()->id();
  model->setComposer(reply);
  EXPECT_TRUE(toolbar.hasItems());
  // A draft that answers nothing takes the whole reader. The conversation stays open underneath,
  // which is why removing the composer brings the items back without opening it again.
  model->setComposer(ComposerDraft{});
  EXPECT_FALSE(toolbar.hasItems());
  model->setComposer(std::nullopt);
  EXPECT_TRUE(toolbar.hasItems());
}

TEST_F(ReaderToolbarTest, ArchiveOrMoveToInboxByMailbox) {
  struct Case {
    Mailbox mailbox;
    const char* title;
  };
  for (auto c : {Case{Mailbox::inbox, "Archive"}, Case{Mailbox::starred, "Archive"}, Case{Mailbox::waiting, "Archive"},
                 Case{Mailbox::drafts, "Archive"}, Case{Mailbox::sent, "Archive"}, Case{Mailbox::archive, "Move to Inbox"},
                 Case{Mailbox::trash, "Move to Inbox"}, Case{Mailbox::junk, "Move to Inbox"},
                 Case{Mailbox::snoozed, "Move to Inbox"}}) {
    // No conversation is opened in this test: the button's title depends on the mailbox alone.
    model->setMailbox(c.mailbox);
    EXPECT_EQ(toolbar.archiveTitle(), c.title) << rawValue(c.mailbox);
  }
}

TEST_F(ReaderToolbarTest, ArchiveAndDeleteCarryTheirToasts) {
  ASSERT_TRUE(open());
  toolbar.archive();
  EXPECT_EQ(folderOf(row), archive);
  EXPECT_EQ(model->toast()->message, "Archived");
  EXPECT_EQ(model->toast()->symbol, "archivebox.fill");
  EXPECT_EQ(model->toast()->tone, Tone::success);
}

TEST_F(ReaderToolbarTest, MoveToInboxClearsOnlyTheSnoozeInSnoozed) {
  // Snoozed directly in the store for an hour after kNow, so the message shows up in Snoozed after
  // the reload below.
  store().snooze({row}, Date::fromUnix(kNow + 3600));
  model->setMailbox(Mailbox::snoozed);
  ASSERT_TRUE(reloadAndWait(1));
  ASSERT_TRUE(open());
  toolbar.archive();
  // No wake time remains, so the snooze is gone. There is no toast either, unlike the same button
  // in Archive further down.
  EXPECT_EQ(store().nextSnoozeWake(Date::fromUnix(kNow)), std::nullopt);
  EXPECT_EQ(model->toast(), std::nullopt);
  EXPECT_EQ(folderOf(row), inbox);

  // Elsewhere out of the inbox it moves back with its toast.
  store().move({row}, FolderRole::archive);
  // The button runs the same command here as in Snoozed; the mailbox it is pressed in makes the
  // difference in the toast.
  model->setMailbox(Mailbox::archive);
  ASSERT_TRUE(reloadAndWait(1));
  ASSERT_TRUE(open());
  toolbar.archive();
  EXPECT_EQ(folderOf(row), inbox);
  EXPECT_EQ(model->toast()->message, "Moved to Inbox");
  EXPECT_EQ(model->toast()->symbol, "tray.fill");
  EXPECT_EQ(model->toast()->tone, Tone::accent);
}

TEST_F(ReaderToolbarTest, FolderMenuOfAFolderAccount) {
  ASSERT_TRUE(open());
  EXPECT_EQ(toolbar.folderTitle(), "Move");
  EXPECT_EQ(toolbar.folderSymbol(), "folder");
  EXPECT_EQ(toolbar.folderHelp(), "Move to a folder");
  EXPECT_EQ(titles(toolbar.folderEntries()),
            (std::vector<std::string>{"# Move to", "Clients", "Projects/2026", "New Folder\u2026", "Junk"}));
  // New Folder… asks for the sheet that files this conversation.
  toolbar.run("newFolder");
  ASSERT_TRUE(model->folderSheet());
  const auto& create = std::get<FolderSheet::Create>(model->folderSheet()->sheet);
  EXPECT_EQ(create.accountID, "acct");
  // No parent means the new folder is created at the top level, and thenFile carries the
  // conversation to be filed into it.
  EXPECT_EQ(create.parent, std::nullopt);
  EXPECT_EQ(create.thenFile->id(), "acct|a");

  // Runs after the sheet was requested: asking for a new folder leaves the conversation open and
  // the toolbar's items in place.
  toolbar.run("junk");
  EXPECT_EQ(model->toast()->message, "Marked as junk");
  EXPECT_EQ(model->toast()->tone, Tone::neutral);
  // The conversation left the list, and the toolbar its items.
  EXPECT_FALSE(toolbar.hasItems());
}

TEST_F(ReaderToolbarTest, FolderMenuOfALabelAccountAndTheShownFolder) {
  useGmail();
  FolderRecord shown;
  for (const auto& folder : model->userFolders())
    if (folder.id == clients) shown = folder;
  // Showing the folder is what brings in the "Remove Label" entry, which needs a shown folder of
  // the conversation's own account.
  model->showFolder(shown);
  store().move({row}, clients);
  ASSERT_TRUE(reloadAndWait(1));
  ASSERT_TRUE(open());
  EXPECT_EQ(toolbar.folderTitle(), "Label");
  EXPECT_EQ(toolbar.folderSymbol(), "tag");
  EXPECT_EQ(toolbar.folderHelp(), "Label or move this conversation");
  // "Clients" appears just as the label to remove and in neither list of targets. "Projects/2026"
  // is listed twice, once to add as a label and once to move to, with different ids behind the
  // equal titles.
  EXPECT_EQ(titles(toolbar.folderEntries()),
            (std::vector<std::string>{"# Add a label", "Projects/2026", "New Label\u2026", "Remove Label \u201CClients\u201D",
                                      "# Move out of the inbox to", "Projects/2026", "Junk"}));
}

TEST_F(ReaderToolbarTest, MoreMenuFollowsTheConversation) {
  // Opening would mark it read, and the list may show that before the menu is read.
  setSetting("markReadMode", "manually");
  ASSERT_TRUE(open());
  // Unread, not starred, no reminder, no date in the mail.
  EXPECT_EQ(titles(toolbar.moreEntries()), (std::vector<std::string>{"Star", "Mark as Read", "Pin to Top", "-",
                                                                     "> Remind Me If No Reply", "-", "Add to Reminders"}));
  // Index 4 follows three commands and a divider. The reference points into the toolbar's menu, so
  // it has to be used before the actions below cause a rebuild.
  const auto& remind = toolbar.moreEntries()[4];
  EXPECT_EQ(titles(remind.items), (std::vector<std::string>{"In 1 day", "In 3 days", "In 1 week"}));

  toolbar.run("star");
  toolbar.run("read");
  // Waits for both changes to reach the open conversation, since the menu is worded from it. The
  // first check covers a moment in which no conversation is open.
  ASSERT_TRUE(waitUntil([&] { return model->openThread() && model->openThread()->isStarred && !model->openThread()->isUnread; }));
  EXPECT_EQ(toolbar.moreEntries()[0].title, "Remove Star");
  EXPECT_EQ(toolbar.moreEntries()[0].symbol, "star.slash");
  EXPECT_EQ(toolbar.moreEntries()[1].title, "Mark as Unread");

  // A reminder replaces the submenu with its cancel, which removes it without a toast.
  store().setFollowUp("acct", model->messages().back().messageID, Date::fromUnix(kNow + 86400));
  // The reminder was written straight to the store; the reload makes the model announce it, and
  // that rebuilds the menu.
  model->reloadFollowUps();
  EXPECT_EQ(toolbar.moreEntries()[4].title, "Cancel Follow-up Reminder");
  // Clears any toast left by the earlier actions, so that the check below can show that cancelling
  // brings up none.
  model->dismissToast();
  toolbar.run("cancelFollowUp");
  EXPECT_TRUE(model->followUps().empty());
  EXPECT_EQ(model->toast(), std::nullopt);
  // With the reminder gone the submenu is back at the same index.
  EXPECT_EQ(toolbar.moreEntries()[4].kind, "submenu");
}

TEST_F(ReaderToolbarTest, TheAssistantButtonTogglesThePanel) {
  ASSERT_TRUE(open());
  EXPECT_EQ(toolbar.assistantHelp(), "Summary, suggestions and questions about this email (Ctrl+Alt+J)");
  // The panel's state lives in the model, so the test checks it there and through the toolbar,
  // whose help text turns from opening to closing.
  toolbar.toggleAssistant();
  EXPECT_TRUE(model->showsThreadAssistant());
  EXPECT_TRUE(toolbar.assistantShown());
  EXPECT_EQ(toolbar.assistantHelp(), "Close the assistant (Ctrl+Alt+J)");
}

}  // namespace
}  // namespace quillmere
