// The folder sheet: set-up, wording, trimming, guards, failures and
// cancellation, over operations the test holds open.
#include "models/sidebar/FolderSheetModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;

// Records each call and keeps its `done` and caller until the test answers.
struct HeldOperations {
  // One recorded operation. A rename is stored in the same shape, with the renamed folder in
  // `parent` and its account in accountID.
  struct Call {
    std::string kind, name, accountID;
    std::optional<FolderRecord> parent;
    std::optional<FolderColor> color;
    std::optional<ThreadSummary> then;
    FolderOperations::Done done;
    // Turns null when the sheet deletes its task, which is how the tests see a cancellation.
    QPointer<QObject> caller;
  };
  std::vector<Call> calls;

  // The functions capture `this`, so the recorder must outlive the sheets using them; as a fixture
  // member it does, the sheets being locals of the test bodies.
  FolderOperations operations() {
    FolderOperations ops;
    ops.create = [this](const std::string& name, const std::string& accountID, const std::optional<FolderRecord>& parent,
                        std::optional<FolderColor> color, const std::optional<ThreadSummary>& then,
                        FolderOperations::Done done, QObject* caller) {
      calls.push_back({"create", name, accountID, parent, color, then, std::move(done), caller});
    };
    ops.rename = [this](const FolderRecord& folder, const std::string& name, FolderOperations::Done done,
                        QObject* caller) {
      calls.push_back({"rename", name, folder.accountID, folder, std::nullopt, std::nullopt, std::move(done), caller});
    };
    // The sheet never removes a folder, so nothing is recorded.
    ops.remove = [](const FolderRecord&) {};
    return ops;
  }
  // Answers the last call as the model would: not at all once its caller has gone.
  void answer(std::optional<std::string> error) {
    // Needs at least one recorded call, so tests check the size of `calls` before they answer a
    // first save.
    auto& call = calls.back();
    if (call.caller) call.done(std::move(error));
  }
};

// Fills the fixture's model with accounts and folders and opens sheets whose operations are held
// in `held`, so a save stays running until a test answers or cancels it.
class FolderSheetModelTest : public AppModelFixture {
 protected:
  void addAccount(const std::string& id, const std::string& name, Provider provider) {
    model->saveAccount(Account::make(id, name, id + "@example.com", "", provider, 0, "imap.test", 993,
                                     ConnectionSecurity::tls, "smtp.test", 465, ConnectionSecurity::tls, std::nullopt,
                                     AuthKind::password, ""));
  }
  FolderRecord addFolder(const std::string& accountID, const std::string& path) {
    store().saveFolders(accountID, {{path, FolderRole::other}});
    // The store is written directly, so the model has to read its folders again before the search
    // below can find the new one.
    model->reloadUserFolders();
    for (const auto& folder : model->userFolders())
      if (folder.accountID == accountID && folder.path == path) return folder;
    // Marks the test as failed without ending it, hence the empty record returned after it.
    ADD_FAILURE() << "no folder " << path;
    return {};
  }
  // The request has to be in the model first: the sheet's constructor calls setApp(), which reads
  // it in setUp().
  std::unique_ptr<FolderSheetModel> open(FolderSheet request) {
    model->setFolderSheet(std::move(request));
    return std::make_unique<FolderSheetModel>(model.get(), held.operations());
  }
  HeldOperations held;
};

// Each case takes away the source that won the case before, down to the account filter.
// Neighbouring cases expect different accounts (a, c, b, c), so a source that is wrongly skipped
// or preferred shows up.
TEST_F(FolderSheetModelTest, CreatingProposesTheFirstAccountThatIsGiven) {
  addAccount("a", "First", Provider::fastmail);
  addAccount("b", "Second", Provider::gmail);
  addAccount("c", "Third", Provider::fastmail);
  const FolderRecord parentInC = addFolder("c", "Clients");
  ThreadSummary inB;
  inB.accountID = "b";
  inB.threadKey = "t";
  // Set for all four cases, so the first three also prove that the filter gives way to the other
  // sources.
  model->setAccountFilter(std::string("c"));
  struct Case {
    const char* name;
    FolderSheet::Create request;
    QString account;
    qint64 parent;
  } cases[] = {
      {"request", {std::string("a"), parentInC, inB}, "a", parentInC.id},
      {"parent", {std::nullopt, parentInC, inB}, "c", parentInC.id},
      {"conversation", {std::nullopt, std::nullopt, inB}, "b", 0},
      {"filter", {std::nullopt, std::nullopt, std::nullopt}, "c", 0},
  };
  for (const auto& c : cases) {
    auto sheet = open(FolderSheet{c.request});
    EXPECT_EQ(sheet->accountID(), c.account) << c.name;
    EXPECT_EQ(sheet->parentID(), c.parent) << c.name;
    EXPECT_EQ(sheet->name(), "") << c.name;
  }
  model->setAccountFilter(std::nullopt);
  // With no filter left, the first account decides. It is read from the model, so the test does
  // not depend on the order in which accounts are kept.
  EXPECT_EQ(open(FolderSheet{FolderSheet::Create{}})->accountID(), QString::fromStdString(model->accounts().front().id));
}

TEST_F(FolderSheetModelTest, WordingFollowsTheChosenAccount) {
  addAccount("g", "Gmail", Provider::gmail);
  addAccount("f", "Fastmail", Provider::fastmail);
  const FolderRecord inF = addFolder("f", "Projects");
  ThreadSummary thread;
  thread.accountID = "g";
  // Neither an account nor a parent is given, so the conversation's account "g" is proposed and
  // the wording starts out as Gmail's.
  auto sheet = open(FolderSheet{FolderSheet::Create{std::nullopt, std::nullopt, thread}});
  EXPECT_EQ(sheet->title(), "New Label");
  EXPECT_EQ(sheet->symbol(), "tag");
  EXPECT_EQ(sheet->placeholder(), QString::fromUtf16(u"Receipts, Travel, Clients\u2026"));
  EXPECT_EQ(sheet->subtitle(), "The conversation gets this label and stays where it is.");
  EXPECT_TRUE(sheet->showsAccountPicker());
  QStringList titles;
  for (const auto& option : sheet->accountOptions()) titles << option.toMap().value("title").toString();
  EXPECT_TRUE(titles.contains("Fastmail (f@example.com)")) << titles.join(", ").toStdString();
  // Compared with the model's own count, so the picker must leave out no account and add none.
  EXPECT_EQ(titles.size(), static_cast<int>(model->accounts().size()));
  EXPECT_EQ(sheet->parentOptions().size(), 1);  // only "Nothing (top level)"
  // This one setter has to change the title, symbol, subtitle and parent options together, with no
  // new set-up in between.
  sheet->setAccountID("f");
  EXPECT_EQ(sheet->title(), "New Folder");
  EXPECT_EQ(sheet->symbol(), "folder.badge.plus");
  EXPECT_EQ(sheet->subtitle(), "The conversation moves into the new folder.");
  // Asserted and not just expected, because entry 1 is read below.
  ASSERT_EQ(sheet->parentOptions().size(), 2);
  EXPECT_EQ(sheet->accountOptions()[sheet->accountIndex()].toMap().value("id"), "f");
  EXPECT_EQ(sheet->parentOptions()[1].toMap().value("id").toLongLong(), inF.id);

  // Without a conversation to file, the subtitle says where folders are made.
  auto plain = open(FolderSheet{FolderSheet::Create{std::string("f"), std::nullopt, std::nullopt}});
  EXPECT_EQ(plain->subtitle(), "Folders are made on your mail server, so they show up in every app you use.");
  EXPECT_EQ(plain->confirmTitle(), "Create");

  auto rename = open(FolderSheet{FolderSheet::Rename{inF}});
  EXPECT_EQ(rename->title(), QString::fromUtf16(u"Rename \u201CProjects\u201D"));
  EXPECT_EQ(rename->symbol(), "pencil");
  EXPECT_EQ(rename->name(), "Projects");
  EXPECT_EQ(rename->confirmTitle(), "Rename");
  EXPECT_FALSE(rename->showsAccountPicker());
  EXPECT_EQ(rename->parentOptions().size(), 1);  // the folder itself is left out
}

TEST_F(FolderSheetModelTest, WithoutAccountsNothingIsSavedAndTheWordIsFolder) {
  auto sheet = open(FolderSheet{FolderSheet::Create{}});
  EXPECT_EQ(sheet->accountID(), "");
  EXPECT_EQ(sheet->title(), "New Folder");
  EXPECT_FALSE(sheet->showsAccountPicker());
  sheet->setName("Receipts");
  // canSave() looks at the name and at a running save; the missing account is noticed in save(),
  // which returns before it starts anything.
  EXPECT_TRUE(sheet->canSave());
  sheet->save();
  EXPECT_TRUE(held.calls.empty());
  EXPECT_FALSE(sheet->isWorking());
}

TEST_F(FolderSheetModelTest, NamesAreTrimmedOfSpacesAndTabsAndBlankNamesNeverGo) {
  addAccount("f", "Fastmail", Provider::fastmail);
  auto sheet = open(FolderSheet{FolderSheet::Create{}});
  // Blanks and a tab alone trim to nothing, so both the button's state and save() itself must
  // refuse.
  sheet->setName(" \t  ");
  EXPECT_FALSE(sheet->canSave());
  sheet->save();
  EXPECT_TRUE(held.calls.empty());
  // The blanks and the tab between the words belong to the name and must survive; those at the
  // ends go.
  sheet->setName("  Tax \t Papers\t ");
  sheet->setColorName("teal");
  sheet->save();
  ASSERT_EQ(held.calls.size(), 1u);
  EXPECT_EQ(held.calls[0].name, "Tax \t Papers");
  EXPECT_EQ(held.calls[0].color, FolderColor::teal);
  EXPECT_EQ(held.calls[0].parent, std::nullopt);
  EXPECT_TRUE(sheet->isWorking());
  EXPECT_FALSE(sheet->canSave());
  sheet->save();  // a second save while one runs does nothing
  EXPECT_EQ(held.calls.size(), 1u);
  // A no-break space and a line break are not trimmed, at either end.
  EXPECT_EQ(FolderSheetModel::trimmed(QString::fromUtf8("\u00A0x\n")), QString::fromUtf8("\u00A0x\n"));
}

// Goes through one rename twice: refused first, which keeps the sheet, its name and the request,
// then accepted, which closes it once.
TEST_F(FolderSheetModelTest, AFailureStaysUntilTheNextTryAndSuccessCloses) {
  addAccount("f", "Fastmail", Provider::fastmail);
  const FolderRecord projects = addFolder("f", "Projects");
  auto sheet = open(FolderSheet{FolderSheet::Rename{projects}});
  int dismissed = 0;
  QObject::connect(sheet.get(), &FolderSheetModel::dismissed, [&] { ++dismissed; });
  sheet->setName("Work");
  sheet->save();
  ASSERT_EQ(held.calls.size(), 1u);
  EXPECT_EQ(held.calls[0].kind, "rename");
  held.answer("The server refused the new name.");
  EXPECT_EQ(sheet->error(), "The server refused the new name.");
  EXPECT_FALSE(sheet->isWorking());
  // The request is still there, so the sheet stays open with the failure.
  EXPECT_TRUE(model->folderSheet());
  sheet->save();
  EXPECT_EQ(sheet->error(), "");  // cleared as the next try starts
  // Answers the second call, as the retry has added its own record behind the first.
  held.answer(std::nullopt);
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(model->folderSheet());
}

TEST_F(FolderSheetModelTest, RenamingToTheSameNameOnlyChangesTheColour) {
  addAccount("f", "Fastmail", Provider::fastmail);
  const FolderRecord projects = addFolder("f", "Projects");
  // Set before the sheet opens, since setUp() reads the folder's colour at that moment.
  model->setColor(FolderColor::red, projects);
  auto sheet = open(FolderSheet{FolderSheet::Rename{projects}});
  EXPECT_EQ(sheet->colorName(), "red");
  // The trailing blank is trimmed, so the name equals the old one and no rename is asked for. The
  // save then ends inside save(), which is why nothing is answered before the checks.
  sheet->setName("Projects ");
  sheet->setColorName("green");
  sheet->save();
  EXPECT_TRUE(held.calls.empty());
  EXPECT_EQ(model->color(projects), FolderColor::green);
  EXPECT_FALSE(model->folderSheet());
}

TEST_F(FolderSheetModelTest, AParentOfAnotherAccountMakesATopLevelFolder) {
  addAccount("a", "First", Provider::fastmail);
  addAccount("b", "Second", Provider::fastmail);
  const FolderRecord inA = addFolder("a", "Clients");
  // The account comes from the parent, so the sheet starts in "a" with a parent that fits.
  auto sheet = open(FolderSheet{FolderSheet::Create{std::nullopt, inA, std::nullopt}});
  EXPECT_EQ(sheet->parentID(), inA.id);
  sheet->setAccountID("b");
  EXPECT_EQ(sheet->parentID(), inA.id);  // not reset
  EXPECT_EQ(sheet->parentIndex(), 0);     // but not among b's options
  sheet->setName("New");
  sheet->save();
  ASSERT_EQ(held.calls.size(), 1u);
  EXPECT_EQ(held.calls[0].accountID, "b");
  // The parent's id is still selected in the sheet, but its account is not the chosen one, so the
  // operation is given no parent.
  EXPECT_EQ(held.calls[0].parent, std::nullopt);
}

TEST_F(FolderSheetModelTest, CancellingClosesAtOnceAndTheOperationSeesIt) {
  addAccount("f", "Fastmail", Provider::fastmail);
  auto sheet = open(FolderSheet{FolderSheet::Create{}});
  sheet->setName("Receipts");
  sheet->save();
  ASSERT_EQ(held.calls.size(), 1u);
  // The caller lives as long as the save runs; this makes the null check after cancel() mean
  // something.
  ASSERT_TRUE(held.calls[0].caller);
  sheet->cancel();
  EXPECT_FALSE(held.calls[0].caller);  // the model's operation sees its caller gone
  EXPECT_FALSE(sheet->isWorking());
  EXPECT_FALSE(model->folderSheet());
  // Stands for a server answer arriving after the cancellation: answer() finds the caller gone
  // and, like the model, does not call `done`.
  held.answer("too late");  // never delivered
  EXPECT_EQ(sheet->error(), "");

  // A sheet that goes away by any means cancels its save too.
  auto again = open(FolderSheet{FolderSheet::Create{}});
  again->setName("Travel");
  again->save();
  // The task is a child of the sheet model and is destroyed with it; cancel() is not involved.
  again.reset();
  EXPECT_FALSE(held.calls.back().caller);
}

TEST_F(FolderSheetModelTest, TheModelsOwnOperationsSayWhenThereIsNoConnection) {
  addAccount("f", "Fastmail", Provider::fastmail);
  model->setFolderSheet(FolderSheet{FolderSheet::Create{}});
  // Passing no operations makes the sheet take those of FolderOperations::of, so this save runs
  // through the real model.
  FolderSheetModel sheet(model.get(), std::nullopt);
  sheet.setName("Receipts");
  sheet.save();
  // Read straight after save(): without a connection the model answers before the call returns,
  // and the failure leaves the request in place.
  EXPECT_EQ(sheet.error(), "Quillmere isn't connected yet.");
  EXPECT_TRUE(model->folderSheet());
}

}  // namespace
}  // namespace quillmere
