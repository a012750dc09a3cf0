// The palette's view state over a model: the highlight's moves and resets,
// closing before a command runs, a highlight left past a list that shrank,
// and the commands that reach the application model itself (checking mail
// without an engine, the search entry, the settings request).
#include "models/palette/CommandPaletteModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::TestMessage;
using testing::addTestFolder;

class CommandPaletteModelTest : public AppModelFixture {
 protected:
  int indexOf(const CommandPaletteModel& palette, const std::string& id) {
    const auto& commands = palette.commands();
    for (size_t i = 0; i < commands.size(); ++i)
      if (commands[i]->id == id) return static_cast<int>(i);
    return -1;
  }
  void openConversation() {
    message(inbox, "t1", TestMessage{.subject = "Quarterly numbers"});
    ASSERT_TRUE(reloadAndWait(1));
    model->setSelectedThreadID(model->threads().front().id());
    ASSERT_TRUE(model->openThread());
  }
};

TEST_F(CommandPaletteModelTest, TheHighlightStopsAtBothEndsAndTypingResetsIt) {
  CommandPaletteModel palette(model.get());
  const int last = static_cast<int>(palette.commands().size()) - 1;
  ASSERT_GT(last, 3);
  EXPECT_EQ(palette.highlighted(), 0);
  palette.highlightPrevious();
  EXPECT_EQ(palette.highlighted(), 0);
  palette.setHighlighted(last);
  palette.highlightNext();
  EXPECT_EQ(palette.highlighted(), last);
  palette.highlightNext();
  palette.highlightPrevious();
  EXPECT_EQ(palette.highlighted(), last - 1);

  palette.setQuery(QStringLiteral("go"));
  EXPECT_EQ(palette.highlighted(), 0);
  palette.highlightNext();
  palette.setQuery(QStringLiteral("go "));
  EXPECT_EQ(palette.highlighted(), 0);
  // A list of one: Down stays on it.
  palette.setQuery(QStringLiteral("zzzq"));
  ASSERT_EQ(palette.rows()->count(), 1);
  palette.highlightNext();
  EXPECT_EQ(palette.highlighted(), 0);
  EXPECT_EQ(palette.rows()->data(palette.rows()->index(0), PaletteRows::TitleRole).toString(),
            QStringLiteral("Search mail for \u201Czzzq\u201D"));
}

TEST_F(CommandPaletteModelTest, RunningClosesFirstAndAStaleHighlightRunsNothing) {
  openConversation();
  CommandPaletteModel palette(model.get());
  bool closedFirst = false;
  QObject::connect(model.get(), &AppModel::mailboxChanged, [&] { closedFirst = !model->isPaletteOpen(); });
  model->setIsPaletteOpen(true);
  EXPECT_TRUE(palette.runRow(indexOf(palette, "go.sent")));
  EXPECT_EQ(model->mailbox(), Mailbox::sent);
  EXPECT_TRUE(closedFirst);

  // The conversation closes while the last row is highlighted: the list is
  // shorter now and Return does nothing until the highlight is back in it.
  model->setMailbox(Mailbox::inbox);
  ASSERT_TRUE(reloadAndWait(1));
  model->setSelectedThreadID(model->threads().front().id());
  ASSERT_TRUE(model->openThread());
  const int followUp = indexOf(palette, "followup");
  ASSERT_EQ(followUp, static_cast<int>(palette.commands().size()) - 1);
  palette.setHighlighted(followUp);
  model->setSelectedThreadID(std::nullopt);
  ASSERT_FALSE(model->openThread());
  ASSERT_LT(static_cast<int>(palette.commands().size()), followUp + 1);
  model->setIsPaletteOpen(true);
  EXPECT_FALSE(palette.runHighlighted());
  EXPECT_TRUE(model->followUps().empty());
  EXPECT_TRUE(model->isPaletteOpen());
  palette.highlightPrevious();
  EXPECT_FALSE(palette.runHighlighted());
  palette.setHighlighted(static_cast<int>(palette.commands().size()) - 1);
  ASSERT_EQ(palette.commands().back()->id, "dark");
  EXPECT_TRUE(palette.runHighlighted());
  EXPECT_FALSE(model->isPaletteOpen());
  EXPECT_FALSE(palette.runRow(-1));
}

TEST_F(CommandPaletteModelTest, TheModelsOwnRowsChangeItsState) {
  CommandPaletteModel palette(model.get());
  model->setAccountFilter(std::string("acct"));
  EXPECT_TRUE(palette.runRow(indexOf(palette, "account.all")));
  EXPECT_EQ(model->accountFilter(), std::nullopt);
  EXPECT_TRUE(palette.runRow(indexOf(palette, "unreadOnly")));
  EXPECT_TRUE(model->unreadOnly());
  // The row reads the model when it runs, not when the list was built.
  EXPECT_TRUE(palette.runRow(indexOf(palette, "unreadOnly")));
  EXPECT_FALSE(model->unreadOnly());
  EXPECT_TRUE(palette.runRow(indexOf(palette, "assistant")));
  EXPECT_TRUE(model->showsAssistant());
  model->setIsTriaging(true);
  EXPECT_TRUE(palette.runRow(indexOf(palette, "triage")));
  EXPECT_FALSE(model->isTriaging());
  // An empty list has nothing to go through.
  EXPECT_TRUE(palette.runRow(indexOf(palette, "triage")));
  EXPECT_FALSE(model->isTriaging());
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Nothing to go through here.");
}

TEST_F(CommandPaletteModelTest, CommandsReachTheApplicationModel) {
  CommandPaletteModel palette;
  palette.setApp(model.get());
  bool closedBeforeSettings = false;
  int settingsRequests = 0;
  QObject::connect(&palette, &CommandPaletteModel::settingsRequested, [&] {
    ++settingsRequests;
    closedBeforeSettings = !model->isPaletteOpen();
  });

  // No engine: checking mail closes the palette and does nothing else.
  model->setIsPaletteOpen(true);
  EXPECT_TRUE(palette.runRow(indexOf(palette, "sync")));
  EXPECT_FALSE(model->isPaletteOpen());
  EXPECT_FALSE(model->toast());
  EXPECT_TRUE(nudges.empty());

  model->setIsPaletteOpen(true);
  EXPECT_TRUE(palette.runRow(indexOf(palette, "settings")));
  EXPECT_EQ(settingsRequests, 1);
  EXPECT_TRUE(closedBeforeSettings);

  // The search entry sets the trimmed text and leaves the mailbox alone.
  model->setMailbox(Mailbox::sent);
  model->setIsPaletteOpen(true);
  palette.setQuery(QStringLiteral("  \tbudget q3 "));
  EXPECT_TRUE(palette.runRow(indexOf(palette, "search")));
  EXPECT_EQ(model->searchText(), "budget q3");
  EXPECT_EQ(model->mailbox(), Mailbox::sent);
  EXPECT_FALSE(model->isPaletteOpen());

  // A mailbox row leaves the search and the folder.
  const FolderRecord folder{addTestFolder(store(), "acct", "Projects", FolderRole::other), "acct", "Projects"};
  model->showFolder(folder);
  model->setSearchText("budget");
  palette.setQuery(QString());
  EXPECT_TRUE(palette.runRow(indexOf(palette, "go.archive")));
  EXPECT_EQ(model->searchText(), "");
  EXPECT_FALSE(model->folder());
  EXPECT_EQ(model->mailbox(), Mailbox::archive);
}

TEST_F(CommandPaletteModelTest, TheListFollowsTheModel) {
  CommandPaletteModel palette(model.get());
  int changes = 0;
  QObject::connect(palette.rows(), &PaletteRows::dataChanged, [&] { ++changes; });
  model->setUnreadOnly(true);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(palette.commands()[static_cast<size_t>(indexOf(palette, "unreadOnly"))]->title, "Show all mail");
  model->setAccountFilter(std::string("acct"));
  EXPECT_GE(indexOf(palette, "account.all"), 0);
}

}  // namespace
}  // namespace quillmere
