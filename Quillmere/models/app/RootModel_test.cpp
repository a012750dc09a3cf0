// The root view's layout, the columns kept in step with the model's
// sidebar flag, and the sheets, over a model without an engine.
#include "models/app/RootModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using Columns = RootModel::Columns;
using Layout = RootModel::Layout;

class RootTest : public AppModelFixture {
 protected:
  void enterMainPhase() {
    testing::addTestAccount(store(), "acct2", "two@example.com");
    model->finishAddingAccount();
  }
};

TEST_F(RootTest, OnboardingUntilTheMainPhaseThenColumnsOrTriage) {
  RootModel root(model.get());
  EXPECT_EQ(root.layout(), Layout::onboarding);
  EXPECT_TRUE(root.showsOnboarding());
  enterMainPhase();
  EXPECT_EQ(root.layout(), Layout::threeColumns);
  EXPECT_TRUE(root.listShown());
  model->setShowsAssistant(true);
  EXPECT_EQ(root.layout(), Layout::twoColumns);
  EXPECT_EQ(root.detailName(), "assistant");
  EXPECT_FALSE(root.listShown());
  model->setShowsSubscriptions(true);
  model->setShowsAssistant(false);
  EXPECT_EQ(root.detailName(), "subscriptions");

  message(inbox, "a");
  message(inbox, "b");
  message(inbox, "c");
  ASSERT_TRUE(reloadAndWait(3));
  model->startTriage();
  EXPECT_EQ(root.layout(), Layout::triage);
  EXPECT_EQ(root.triageSubtitle(), "3 left");
  for (const auto& thread : std::vector<ThreadSummary>(model->threads())) model->move(thread, FolderRole::archive, "Archived", "archivebox", Tone::neutral);
  ASSERT_TRUE(testing::waitUntil([&] { return model->threads().empty(); }));
  EXPECT_EQ(root.triageSubtitle(), "All done");
}

TEST_F(RootTest, SidebarAndColumnsStayInStepWithoutALoop) {
  enterMainPhase();
  RootModel root(model.get());
  int modelWrites = 0, columnChanges = 0;
  QObject::connect(model.get(), &AppModel::isSidebarVisibleChanged, [&] { ++modelWrites; });
  QObject::connect(&root, &RootModel::columnsChanged, [&] { ++columnChanges; });
  EXPECT_EQ(root.columns(), Columns::all);

  // The View menu hides the sidebar: list and reader stay.
  model->setIsSidebarVisible(false);
  EXPECT_EQ(root.columns(), Columns::doubleColumn);
  EXPECT_FALSE(root.sidebarShown());
  EXPECT_TRUE(root.listShown());
  EXPECT_EQ(modelWrites, 1);
  EXPECT_EQ(columnChanges, 1);
  model->setIsSidebarVisible(true);
  EXPECT_EQ(root.columns(), Columns::all);

  // With the assistant shown, hiding leaves only the assistant pane.
  model->setShowsAssistant(true);
  model->setIsSidebarVisible(false);
  EXPECT_EQ(root.columns(), Columns::detailOnly);
  model->setIsSidebarVisible(true);
  EXPECT_EQ(root.columns(), Columns::all);
  EXPECT_EQ(modelWrites, 4);  // only the test's own writes

  // The split view's own control writes the model once, and only a differing value.
  root.toggleSidebar();
  EXPECT_EQ(root.columns(), Columns::detailOnly);
  EXPECT_FALSE(model->isSidebarVisible());
  EXPECT_EQ(modelWrites, 5);
  root.setColumns(Columns::doubleColumn);  // still hidden: no write
  EXPECT_EQ(modelWrites, 5);
  // Shown again: the model follows once, and its change settles the columns
  // on all, which writes nothing more.
  root.setColumns(Columns::automatic);
  EXPECT_TRUE(model->isSidebarVisible());
  EXPECT_EQ(root.columns(), Columns::all);
  EXPECT_EQ(modelWrites, 6);
}

TEST_F(RootTest, ColumnsMakeRoomForWhatTheDetailNeedsWhileShown) {
  enterMainPhase();
  RootModel root(model.get());
  root.setSplitWidth(980);
  EXPECT_EQ(root.sidebarColumnWidth(), 236);
  EXPECT_EQ(root.listColumnWidth(), 384);
  root.setDetailMinimumWidth(520);
  EXPECT_EQ(root.sidebarColumnWidth(), 200);
  EXPECT_EQ(root.listColumnWidth(), 300);
  // Without the sidebar the list has room for its ideal width again.
  root.toggleSidebar();
  EXPECT_EQ(root.sidebarColumnWidth(), 0);
  EXPECT_EQ(root.listColumnWidth(), 384);
  root.toggleSidebar();
  root.setDetailMinimumWidth(0);
  EXPECT_EQ(root.sidebarColumnWidth(), 236);
  EXPECT_EQ(root.listColumnWidth(), 384);
}

TEST_F(RootTest, TheSidebarFoldsForThePanelAndShowingItClosesThePanel) {
  enterMainPhase();
  RootModel root(model.get());
  model->setShowsThreadAssistant(true);
  root.setSplitWidth(980);
  // The reader's toolbar and the panel: more than the minimums leave.
  root.setDetailFloorWidth(551);
  EXPECT_TRUE(root.sidebarFolded());
  EXPECT_EQ(root.sidebarColumnWidth(), 0);
  EXPECT_EQ(root.listColumnWidth(), 384);
  // Folded, not hidden: the columns and the model keep the sidebar.
  EXPECT_TRUE(root.sidebarShown());
  EXPECT_TRUE(model->isSidebarVisible());
  // Its control closes the panel instead of hiding what is already gone;
  // without the panel's need the sidebar comes back.
  root.toggleSidebar();
  EXPECT_FALSE(model->showsThreadAssistant());
  EXPECT_TRUE(root.sidebarShown());
  root.setDetailFloorWidth(0);
  EXPECT_FALSE(root.sidebarFolded());
  EXPECT_EQ(root.sidebarColumnWidth(), 236);
}

TEST_F(RootTest, ListWidthComesFromTheSettingAndSheetsFromTheModel) {
  EXPECT_EQ(RootModel(model.get()).listWidth(), 384);
  setSetting("listWidth", 450);
  RootModel root(model.get());
  EXPECT_EQ(root.listWidth(), 450);

  EXPECT_FALSE(root.showsFolderSheet());
  model->setFolderSheet(FolderSheet{FolderSheet::Create{}});
  EXPECT_TRUE(root.showsFolderSheet());
  const QString first = root.folderSheetID();
  model->setFolderSheet(FolderSheet{FolderSheet::Create{std::string("acct"), std::nullopt, std::nullopt}});
  EXPECT_NE(root.folderSheetID(), first);
  model->setFolderSheet(std::nullopt);
  EXPECT_FALSE(root.showsFolderSheet());

  enterMainPhase();
  model->startAddingAccount();
  ASSERT_TRUE(model->isAddingAccount());
  root.dismissAddAccount();
  EXPECT_FALSE(model->isAddingAccount());
  EXPECT_EQ(model->phase(), AppModel::Phase::main);
}

}  // namespace
}  // namespace quillmere
