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
  bool openConversation() {
    message(inbox, "a");
    if (!reloadAndWait(1)) return false;
    model->setSelectedThreadID("acct|a");
    return model->openThread().has_value();
  }
  // The turn on which the root model settles the panel.
  static void nextTurn() { testing::processEventsFor(std::chrono::milliseconds(20)); }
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
  ASSERT_TRUE(openConversation());
  RootModel root(model.get());
  model->setShowsThreadAssistant(true);
  root.setSplitWidth(980);
  // The reader's toolbar beside the panel: more than the minimums leave.
  root.setDetailFloorWidth(250);
  EXPECT_TRUE(root.sidebarFolded());
  EXPECT_EQ(root.sidebarColumnWidth(), 0);
  // The list gives way before the reader, which keeps the room to read.
  EXPECT_EQ(root.listColumnWidth(), 300);
  EXPECT_EQ(root.panelColumnWidth(), 278);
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

// A docked reply beside the conversation's assistant (the reader's floor
// 473, 529 with its sides) in a narrowing window: the sidebar folds, then
// the panel narrows toward its least width, and only when even that is not
// enough does it close. It comes back with the room, as the window closed
// it; once the user has had a say, it stays as the user left it. The
// user's openings, and only those, are told (the panel takes the keyboard).
TEST_F(RootTest, ThePanelNarrowsThenClosesForRoomAndComesBackWithIt) {
  enterMainPhase();
  ASSERT_TRUE(openConversation());
  RootModel root(model.get());
  int openedByUser = 0;
  QObject::connect(&root, &RootModel::panelOpenedByUser, [&] { ++openedByUser; });
  model->setShowsThreadAssistant(true);
  EXPECT_EQ(openedByUser, 1);
  root.setDetailMinimumWidth(529);
  root.setDetailFloorWidth(473);
  root.setSplitWidth(1050);
  nextTurn();
  EXPECT_TRUE(model->showsThreadAssistant());
  EXPECT_TRUE(root.panelShown());
  EXPECT_TRUE(root.sidebarFolded());
  EXPECT_EQ(root.panelColumnWidth(), 260);

  // Narrower than the panel's least width leaves room for: it closes, and
  // the sidebar comes back in its place.
  root.setSplitWidth(1020);
  nextTurn();
  EXPECT_FALSE(model->showsThreadAssistant());
  EXPECT_FALSE(root.panelShown());
  EXPECT_TRUE(root.panelClosedForRoom());
  EXPECT_FALSE(root.sidebarFolded());
  EXPECT_EQ(root.sidebarColumnWidth(), 200);

  // The reply goes (the reader's floor is its toolbar's again): the panel
  // comes back.
  root.setDetailMinimumWidth(0);
  root.setDetailFloorWidth(250);
  nextTurn();
  EXPECT_TRUE(model->showsThreadAssistant());
  EXPECT_TRUE(root.panelShown());
  EXPECT_FALSE(root.panelClosedForRoom());
  EXPECT_EQ(openedByUser, 1) << "back with the room is no opening by the user";

  // Opened by the user where there is no room, it closes again, and comes
  // back with the room.
  root.setDetailMinimumWidth(529);
  root.setDetailFloorWidth(473);
  nextTurn();
  ASSERT_FALSE(model->showsThreadAssistant());
  model->setShowsThreadAssistant(true);
  EXPECT_EQ(openedByUser, 2);
  nextTurn();
  EXPECT_FALSE(model->showsThreadAssistant());
  root.setSplitWidth(1050);
  nextTurn();
  EXPECT_TRUE(model->showsThreadAssistant());
  EXPECT_EQ(root.panelColumnWidth(), 260);
  EXPECT_EQ(openedByUser, 2);

  // Closed by the user, it stays closed whatever the room.
  model->setShowsThreadAssistant(false);
  root.setSplitWidth(1020);
  nextTurn();
  root.setDetailMinimumWidth(0);
  root.setDetailFloorWidth(250);
  root.setSplitWidth(1320);
  nextTurn();
  EXPECT_FALSE(model->showsThreadAssistant());
  EXPECT_FALSE(root.panelShown());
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
