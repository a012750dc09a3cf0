// Folder wording, colours, targets and the sentences of failed folder
// operations, over a model without an engine.
#include <gtest/gtest.h>

#include "engine/ConnectFailure.h"
#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;

// Tests here name the account "acct" without creating it themselves, and read folders back through
// two routes: the records saveFolders returns, and the model's own list once it has been reloaded.
class FoldersTest : public AppModelFixture {
 protected:
  // The account's user folders among what saveFolders returns.
  std::vector<FolderRecord> userFolders(const std::vector<FolderRecord>& all) {
    // saveFolders can return folders of other roles too, so they are filtered out. The order is
    // kept, because the tests pick folders by index.
    std::vector<FolderRecord> mine;
    for (const auto& folder : all)
      if (folder.role == FolderRole::other) mine.push_back(folder);
    return mine;
  }
  void addAccount(const std::string& id, Provider provider) {
    model->saveAccount(Account::make(id, id, id + "@example.com", "", provider, 0, "imap.test", 993,
                                     ConnectionSecurity::tls, "smtp.test", 465, ConnectionSecurity::tls, std::nullopt,
                                     AuthKind::password, ""));
  }
};

TEST_F(FoldersTest, LabelsOnlyWhereEveryAccountMeantIsGmail) {
  // With no Gmail account yet, neither the question about all accounts (nullopt) nor one about an
  // unknown id may answer yes.
  EXPECT_FALSE(model->usesLabels(std::nullopt));
  EXPECT_FALSE(model->usesLabels("nobody"));
  // "acct" has to be Gmail as well as "g": a nullopt question counts every account, and one of
  // another provider is enough to turn it to no.
  addAccount("acct", Provider::gmail);
  addAccount("g", Provider::gmail);
  EXPECT_TRUE(model->usesLabels(std::nullopt));
  EXPECT_TRUE(model->usesLabels("g"));
  EXPECT_EQ(model->folders().folderWord("g"), "label");
  // One Fastmail account changes the answer for all accounts together, while "g", asked about by
  // itself, keeps its labels.
  addAccount("f", Provider::fastmail);
  EXPECT_FALSE(model->usesLabels(std::nullopt));
  EXPECT_TRUE(model->usesLabels("g"));
  EXPECT_FALSE(model->usesLabels("f"));
  EXPECT_EQ(model->folders().folderWord("f"), "folder");
  // An unknown account falls back to the plain word instead of failing.
  EXPECT_EQ(model->folders().folderWord("nobody"), "folder");
}

TEST_F(FoldersTest, ColoursAreKeyedByAccountAndServerPath) {
  auto folders = userFolders(store().saveFolders("acct", {{"Caf&AOk-", FolderRole::other}, {"Work", FolderRole::other}}));
  const auto& cafe = folders[0];
  // The key uses the path exactly as the server spells it, encoded characters included, joined to
  // the account id by a bar.
  EXPECT_EQ(Folders::folderKey(cafe), "acct|Caf&AOk-");
  EXPECT_EQ(model->color(cafe), std::nullopt);
  model->setColor(FolderColor::teal, cafe);
  EXPECT_EQ(model->color(cafe), FolderColor::teal);
  // The setting is one JSON object from folder key to colour name, so the name "teal" is part of
  // the stored format.
  EXPECT_EQ(Settings::standard().value("folderColors"), (nlohmann::json{{"acct|Caf&AOk-", "teal"}}));
  // Removing writes the setting even when there was nothing to remove.
  model->setColor(std::nullopt, folders[1]);
  model->setColor(std::nullopt, cafe);
  EXPECT_EQ(model->color(cafe), std::nullopt);
  // Once the last colour is gone the setting remains as an empty object; it is not dropped.
  EXPECT_EQ(Settings::standard().value("folderColors"), nlohmann::json::object());
  // A stored name that is not one of the nine gives no colour.
  model->setFolderColors({{"acct|Work", "mauve"}});
  // The key does match folders[1] here, so the missing colour can only come from the unknown name.
  EXPECT_EQ(model->color(folders[1]), std::nullopt);

  EXPECT_EQ(title(FolderColor::gray), "Gray");
  EXPECT_EQ(colorPair(FolderColor::blue).light, QColor(0x00, 0x7A, 0xFF));
}

TEST_F(FoldersTest, LabelTargetsLeaveOutTheOpenFolderAndOtherAccounts) {
  // A second account with a folder of its own is needed to show that targets are limited by
  // account and not just by the open folder.
  testing::addTestAccount(store(), "other", "other@example.com");
  auto mine = userFolders(store().saveFolders("acct", {{"A", FolderRole::other}, {"B", FolderRole::other}}));
  store().saveFolders("other", {{"C", FolderRole::other}});
  // The folders went straight into the store. This reads them into the model at once, so the
  // checks below need no waiting.
  model->reloadUserFolders();
  // A, B and C are all known to the model, so C's absence from the targets below is the account
  // filter at work.
  ASSERT_EQ(model->userFolders().size(), 3u);
  EXPECT_EQ(model->labelTargets("acct"), mine);
  // Nothing was open before, so both A and B were offered. With A open only B is left, for labels
  // and moves alike.
  model->setFolder(mine[0]);
  EXPECT_EQ(model->labelTargets("acct"), std::vector{mine[1]});
  EXPECT_EQ(model->moveTargets("acct"), std::vector{mine[1]});
}

TEST_F(FoldersTest, WithoutAnEngineOperationsSayNotConnectedOrDoNothing) {
  auto work = userFolders(store().saveFolders("acct", {{"Work", FolderRole::other}}))[0];
  model->reloadUserFolders();
  model->setFolder(work);
  // A colour is stored first so that the end of the test can tell whether a failed rename or
  // delete touched its key.
  model->setColor(FolderColor::blue, work);
  std::vector<std::optional<std::string>> answers;
  // Collects what each operation reports. The answers are compared right after the calls, so the
  // callback has to run before the call returns.
  auto record = [&](std::optional<std::string> error) { answers.push_back(std::move(error)); };
  model->createFolder("New", "acct", std::nullopt, FolderColor::red, std::nullopt, record);
  model->renameFolder(work, "Play", record);
  EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"Quillmere isn't connected yet.",
                                                              "Quillmere isn't connected yet."}));
  // These three take no callback, so their doing nothing is checked through the model's state
  // below.
  model->deleteFolder(work);
  model->addLabel(work, ThreadSummary{.accountID = "acct", .threadKey = "t"});
  model->removeLabel(work, ThreadSummary{.accountID = "acct", .threadKey = "t"});
  // Gives queued work a chance to run; without it a late change or toast could arrive after the
  // checks had already passed.
  testing::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(model->folder(), work);
  EXPECT_EQ(model->toast(), std::nullopt);
  // The red asked for with "New" was not recorded either, and the blue still sits under the old
  // path.
  EXPECT_EQ(model->folderColors(), (std::map<std::string, std::string>{{"acct|Work", "blue"}}));
}

// Another client renamed or deleted folders: the listing that drops them
// changes no conversation the list shows, and they still leave the sidebar
// at once; the one she had open leaves her in the mailbox she came from.
TEST_F(FoldersTest, FoldersGoneFromTheServerLeaveWithoutAChangeOfTheList) {
  message(inbox, "lunch");
  ASSERT_TRUE(reloadAndWait(1));
  store().saveFolders("acct", {{"Projects/Q4", FolderRole::other}, {"Old", FolderRole::other}});
  // No reload is called: the model has to notice the store's change by itself, which takes some
  // turns of the event loop.
  ASSERT_TRUE(testing::waitUntil([&] { return model->userFolders().size() == 2; }));
  const auto inboxVersion = model->version();
  model->setFolder(model->userFolders()[1]);
  // Index 1 relies on the model listing "Old" before "Projects/Q4", although they were saved the
  // other way round. This stops the test if that order changes.
  ASSERT_EQ(model->folder()->path, "Projects/Q4");
  // The folder's own (empty) list is shown before it goes: the inbox's list
  // that follows is then a change the model delivers.
  ASSERT_TRUE(testing::waitUntil([&] { return model->version() > inboxVersion && model->threads().empty(); }));
  // Taken after the empty list has arrived, so the last wait can only be met by a later delivery
  // and not by the inbox list shown earlier.
  const auto version = model->version();

  // The listing is the whole truth about the account: "Old" and "Projects/Q4" are missing and go,
  // and the system folders are repeated so that they stay. "Projects/Q4-done" counts as a new
  // folder, so the open one is closed and not carried over to it.
  store().saveListing("acct", {{"INBOX", FolderRole::inbox, "/"},
                               {"Archive", FolderRole::archive, "/"},
                               {"Trash", FolderRole::trash, "/"},
                               {"Projects/Q4-done", FolderRole::other, "/"}});
  EXPECT_TRUE(testing::waitUntil([&] {
    return model->userFolders().size() == 1 && model->userFolders()[0].path == "Projects/Q4-done";
  })) << model->userFolders().size();
  // Checked without waiting, because the open folder has to be dropped by the time the new folder
  // list is visible.
  EXPECT_EQ(model->folder(), std::nullopt);
  EXPECT_EQ(model->mailbox(), Mailbox::inbox);
  EXPECT_TRUE(testing::waitUntil([&] { return model->threads().size() == 1 && model->version() > version; }));

  // A read that fails is no sign the shown folder went.
  model->setFolder(model->userFolders()[0]);
  // With the table renamed, the next read of the folders fails. The list then comes back empty,
  // but the open folder must survive.
  store().writer().write([](sql::Connection& c) { c.run("ALTER TABLE folder RENAME TO folder_away"); });
  model->reloadUserFolders();
  EXPECT_TRUE(model->userFolders().empty());
  EXPECT_TRUE(model->folder().has_value());
}

TEST_F(FoldersTest, ErrorSentences) {
  // The parameter is taken by its concrete type because make_exception_ptr stores the static type;
  // a base class parameter would slice the error before it is examined.
  auto sentence = [](auto error) { return Folders::folderErrorMessage(std::make_exception_ptr(error)); };
  EXPECT_EQ(sentence(ConnectFailure::other("There's already a folder with that name.")),
            "There's already a folder with that name.");
  // The host name given here does not appear in the sentence, unlike the text of `other`, which is
  // passed through unchanged. Any other exception shows its what().
  EXPECT_EQ(sentence(ConnectFailure::unreachable("imap.test")),
            "Couldn't reach the mail server. Check your connection and try again.");
  EXPECT_EQ(sentence(std::runtime_error("Disk full")), "Disk full");
}

TEST(FolderSheetTest, Identity) {
  FolderRecord work{.id = 7, .accountID = "acct", .path = "Work"};
  ThreadSummary thread{.accountID = "acct", .threadKey = "t"};
  // The parts are the account, the folder's id and the thread, with 0 and empty text for those not
  // given. The thread brings its own account, hence "7|acct|t" at the end of the next one.
  EXPECT_EQ(FolderSheet{FolderSheet::Create{}}.id(), "new||0|");
  EXPECT_EQ((FolderSheet{FolderSheet::Create{"acct", work, thread}}.id()), "new|acct|7|acct|t");
  EXPECT_EQ(FolderSheet{FolderSheet::Rename{work}}.id(), "rename|7");
  // Both sheets hold the same folder, so the kind of sheet alone has to make them unequal.
  EXPECT_FALSE((FolderSheet{FolderSheet::Rename{work}} == FolderSheet{FolderSheet::Create{"acct", work}}));
}

}  // namespace
}  // namespace quillmere
