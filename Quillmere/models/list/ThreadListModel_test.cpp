// The list pane over the application model: the table's inputs, the pane's
// texts, keys in both selection modes, row actions, bulk moves (with a
// store that refuses one), the context menu and swipes through the table,
// and search focus.
#include "models/list/ThreadListModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <vector>

#include "models/base/DateTexts.h"
#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

// At start the model's list is empty only because none has arrived yet:
// the pane claims no empty state ("All caught up") until one has.
TEST_F(AppModelFixture, NoEmptyStateBeforeTheFirstListArrives) {
  ThreadListModel pane(model.get());
  QCoreApplication::processEvents();
  EXPECT_FALSE(pane.isEmpty());
  EXPECT_EQ(pane.table()->rowCount(), 0);
  model->reload(false);
  EXPECT_TRUE(waitUntil([&] {
    QCoreApplication::processEvents();
    return pane.isEmpty();
  }));
}

class ListPaneModelTest : public testing::AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    junk = testing::addTestFolder(store(), "acct", "Junk", FolderRole::junk);
    for (const auto& folder : store().saveFolders("acct", {{"Work", FolderRole::other}}))
      if (folder.path == "Work") work = folder;
    model->setInboxSplit(InboxSplit::all);
    // List order: a, b, c, d.
    a = message(inbox, "a", {.date = kNow - 60});
    b = message(inbox, "b", {.date = kNow - 120, .seen = true});
    c = message(inbox, "c", {.date = kNow - 180, .seen = true, .flagged = true});
    d = message(inbox, "d", {.date = kNow - 240});
    ASSERT_TRUE(reloadAndWait(4));
    pane = std::make_unique<ThreadListModel>(model.get());
  }

  ThreadSummary thread(const std::string& key) {
    for (const auto& t : model->threads())
      if (t.threadKey == key) return t;
    ADD_FAILURE() << "no conversation " << key;
    return {};
  }
  std::string toast() { return model->toast() ? model->toast()->message : ""; }
  std::string column(std::int64_t row, const char* name) { return testing::messageColumn(store(), row, name); }
  // Every later update of the message row fails.
  void refuse(std::int64_t row) {
    store().writer().write([row](sql::Connection& c) {
      c.run("CREATE TRIGGER refuse BEFORE UPDATE ON message WHEN OLD.id = " + std::to_string(row) +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
  }
  void select(std::set<std::string> keys) {
    std::set<std::string> ids;
    for (const auto& key : keys) ids.insert("acct|" + key);
    model->setSelectedIDs(ids);
  }
  // The table's row of a conversation.
  int rowOf(const std::string& key) {
    QCoreApplication::processEvents();  // the coalesced redraw
    const auto& rows = pane->table()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (auto* t = threadOf(rows[i]); t && t->threadKey == key) return static_cast<int>(i);
    ADD_FAILURE() << "no row " << key;
    return -1;
  }

  std::unique_ptr<ThreadListModel> pane;
  std::int64_t junk = 0, a = 0, b = 0, c = 0, d = 0;
  FolderRecord work;
};

TEST_F(ListPaneModelTest, TheTablesInputsAcrossMailboxQuerySplitAndFolder) {
  struct Case {
    const char* name;
    Mailbox mailbox;
    InboxSplit split;
    std::string search;
    bool folder;
    bool recipients, inboxAction, sections, bundles;
  } cases[] = {
      {"inbox people", Mailbox::inbox, InboxSplit::people, "", false, false, false, true, false},
      {"inbox updates", Mailbox::inbox, InboxSplit::updates, "", false, false, false, true, true},
      {"updates searched", Mailbox::inbox, InboxSplit::updates, "invoice", false, false, false, false, false},
      {"updates blanks only", Mailbox::inbox, InboxSplit::updates, "   ", false, false, false, true, true},
      {"updates in a folder", Mailbox::inbox, InboxSplit::updates, "", true, false, false, true, false},
      {"sent", Mailbox::sent, InboxSplit::all, "", false, true, false, true, false},
      {"drafts", Mailbox::drafts, InboxSplit::all, "", false, true, false, true, false},
      {"waiting searched", Mailbox::waiting, InboxSplit::all, "from:anna", false, false, false, false, false},
      {"archive searched", Mailbox::archive, InboxSplit::all, "x", false, false, true, false, false},
      {"snoozed", Mailbox::snoozed, InboxSplit::all, "", false, false, true, true, false},
      {"junk", Mailbox::junk, InboxSplit::all, "", false, false, true, true, false},
      {"trash", Mailbox::trash, InboxSplit::all, "", false, false, true, true, false},
      {"starred", Mailbox::starred, InboxSplit::all, "", false, false, false, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    model->setMailbox(k.mailbox);
    model->setInboxSplit(k.split);
    if (k.folder) model->showFolder(work);
    model->setSearchText(k.search);
    // The query's part of the layout comes with the list it finds.
    QSignalSpy applied(model.get(), &AppModel::snapshotApplied);
    model->reload(false);
    ASSERT_TRUE(waitUntil([&] { return applied.count() > 0; }));
    const ThreadTable value = pane->value();
    EXPECT_EQ(value.showsRecipients, k.recipients);
    EXPECT_EQ(value.showsInboxAction, k.inboxAction);
    EXPECT_EQ(value.showsSections, k.sections);
    EXPECT_EQ(value.bundlesSenders, k.bundles);
    model->setSearchText("");
  }
  model->setMailbox(Mailbox::inbox);
  ASSERT_TRUE(reloadAndWait(4));
  // Only the exact "compact" makes rows compact.
  for (auto [stored, compact] : {std::pair{"Compact", false}, {"compact", true}, {"comfortable", false}}) {
    setSetting("listDensity", stored);
    EXPECT_EQ(pane->value().isCompact, compact) << stored;
  }
  // Labels for Gmail accounts only; none for an account that is gone.
  const auto value = pane->value();
  EXPECT_FALSE(value.usesLabels(thread("a")));
  ThreadSummary orphan = thread("a");
  orphan.accountID = "gone";
  EXPECT_FALSE(value.usesLabels(orphan));
  EXPECT_EQ(value.moveTargets(thread("a")), model->moveTargets("acct"));
}

// Sections, bundles and recipients lay out the list on screen: a new search
// text keeps them until the list it finds arrives (the table reloads once
// per search, not for the text and again for its list), also when that list
// holds the same conversations as before.
TEST_F(ListPaneModelTest, TheQuerysLayoutComesWithItsList) {
  auto hasHeaders = [&] {
    QCoreApplication::processEvents();  // the coalesced redraw
    const auto& rows = pane->table()->rows();
    return std::any_of(rows.begin(), rows.end(), [](const TableRow& row) { return isHeader(row); });
  };
  ASSERT_TRUE(hasHeaders());
  const auto version = model->version();
  QSignalSpy applied(model.get(), &AppModel::snapshotApplied);
  model->setSearchText("in:inbox");
  EXPECT_TRUE(pane->value().showsSections);
  ASSERT_TRUE(waitUntil([&] { return applied.count() == 1; }));
  EXPECT_EQ(model->version(), version);  // the same four conversations
  EXPECT_FALSE(pane->value().showsSections);
  EXPECT_FALSE(hasHeaders());

  model->setSearchText("");
  EXPECT_FALSE(pane->value().showsSections);
  ASSERT_TRUE(waitUntil([&] { return applied.count() == 2; }));
  EXPECT_TRUE(hasHeaders());
}

// A list is in the table as its snapshot is applied, before the event loop
// turns again: at a start the window's first frame shows the rows, not an
// empty table with the rows a frame later.
TEST_F(ListPaneModelTest, AListIsInTheTableAsItsSnapshotIsApplied) {
  QCoreApplication::processEvents();  // the coalesced redraw
  auto conversations = [&] {
    const auto& rows = pane->table()->rows();
    return std::count_if(rows.begin(), rows.end(), [](const TableRow& row) { return !isHeader(row); });
  };
  ASSERT_EQ(conversations(), 4);
  std::vector<long> atApply;
  // Connected after the pane, so it runs once the pane has taken the snapshot.
  QObject::connect(model.get(), &AppModel::snapshotApplied, pane.get(), [&] { atApply.push_back(conversations()); });
  message(inbox, "e", {.date = kNow - 30});
  ASSERT_TRUE(waitUntil([&] { return !atApply.empty(); }));
  EXPECT_EQ(atApply.front(), 5);
}

// A pane covered after it was shown (triage over the list) remakes no rows
// for the conversations handled meanwhile, and is current again as it shows,
// before the event loop turns: its first frame back shows today's list.
TEST_F(ListPaneModelTest, ACoveredPaneHoldsItsRowsUntilItShowsAgain) {
  auto conversations = [&] {
    const auto& rows = pane->table()->rows();
    return std::count_if(rows.begin(), rows.end(), [](const TableRow& row) { return !isHeader(row); });
  };
  pane->setIsShown(true);
  QCoreApplication::processEvents();  // the coalesced redraw
  ASSERT_EQ(conversations(), 4);
  pane->setIsShown(false);
  QSignalSpy applied(model.get(), &AppModel::snapshotApplied);
  store().move(std::vector<std::int64_t>{a}, FolderRole::archive);
  ASSERT_TRUE(waitUntil([&] { return applied.count() > 0 && model->threads().size() == 3; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(conversations(), 4) << "a covered pane remade its rows";
  pane->setIsShown(true);
  EXPECT_EQ(conversations(), 3);
}

// The header's count and the layout describe the rows shown: a choice made
// before its list arrives changes neither (a search typed over the inbox's
// rows read "4 found" above them; Updates drew the People list in sender
// bundles until its own list came).
TEST_F(ListPaneModelTest, TheHeaderAndTheRowsDescribeOneList) {
  struct Step {
    const char* name;
    std::function<void()> choose;
    std::string subtitle;  // once the chosen list is in
    bool bundles;
  };
  const Step steps[] = {
      {"Updates chosen", [&] { model->setInboxSplit(InboxSplit::updates); }, "2 unread", true},
      {"a search typed", [&] { model->setSearchText("from:nobody"); }, "No matches", false},
      {"the search cleared", [&] { model->setSearchText(""); }, "2 unread", true},
      {"People chosen", [&] { model->setInboxSplit(InboxSplit::people); }, "2 unread", false},
      {"Updates chosen again", [&] { model->setInboxSplit(InboxSplit::updates); }, "2 unread", true},
  };
  QSignalSpy applied(model.get(), &AppModel::snapshotApplied);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    pane->redraw();
    const QString subtitle = pane->subtitle();
    const bool bundles = pane->value().bundlesSenders;
    const auto arrived = applied.count();
    step.choose();
    // The old rows are still shown: so are their count and layout.
    pane->redraw();
    EXPECT_EQ(pane->subtitle(), subtitle);
    EXPECT_EQ(pane->value().bundlesSenders, bundles);
    ASSERT_TRUE(waitUntil([&] { return applied.count() > arrived; }));
    pane->redraw();
    EXPECT_EQ(pane->subtitle().toStdString(), step.subtitle);
    EXPECT_EQ(pane->value().bundlesSenders, step.bundles);
  }
}

// The rows' dates and section titles come from the model's clock and
// calendar (a day in May, in London), not from the machine's.
TEST_F(ListPaneModelTest, DatesAndSectionsFollowTheModelsClockAndCalendar) {
  QCoreApplication::processEvents();  // the coalesced redraw
  ThreadTableModel& table = *pane->table();
  ASSERT_GT(table.rowCount(), 1);
  EXPECT_EQ(table.data(table.index(0), ThreadTableModel::TitleRole).toString(), "Today");
  const int row = rowOf("a");
  ASSERT_GE(row, 0);
  const Date date = Date::fromUnix(kNow - 60);
  EXPECT_EQ(table.data(table.index(row), ThreadTableModel::DateRole).toString().toStdString(),
            formatTime(date, model->calendar()));
}

TEST_F(ListPaneModelTest, ThePanesTextsFollowTheModel) {
  QSignalSpy changed(pane.get(), &ThreadListModel::paneChanged);
  pane->redraw();
  EXPECT_EQ(pane->subtitle(), "2 unread");
  EXPECT_TRUE(pane->showsSplitTabs());
  EXPECT_FALSE(pane->showsHints());
  EXPECT_EQ(pane->filterSymbol(), "line.3.horizontal.decrease");
  EXPECT_EQ(pane->filterHelp(), "Show only unread, starred or mail with attachments");

  model->setSearchText("zzzz from:nobody");
  ASSERT_TRUE(waitUntil([&] { return model->threads().empty() && pane->subtitle() == "No matches"; }));
  EXPECT_FALSE(pane->showsSplitTabs());
  EXPECT_TRUE(pane->showsHints());
  EXPECT_EQ(pane->chips(), (std::vector<std::string>{"from nobody", "\u201Czzzz\u201D"}));
  EXPECT_EQ(pane->emptyState().title, "Nothing matches \u201Czzzz from:nobody\u201D");
  EXPECT_TRUE(pane->isEmpty());
  pane->runEmptyStateAction();
  EXPECT_EQ(model->searchText(), "");

  model->setStarredOnly(true);
  model->setUnreadOnly(true);
  ASSERT_TRUE(waitUntil([&] { return model->threads().empty() && pane->emptyState().actionTitle == "Show all mail"; }));
  EXPECT_EQ(pane->emptyState().title, "You've read everything here");
  EXPECT_EQ(pane->filterSymbol(), "line.3.horizontal.decrease.circle.fill");
  EXPECT_EQ(pane->filterHelp(), "Showing some of your mail. Click to change.");
  pane->runEmptyStateAction();
  EXPECT_FALSE(model->hasFilters());
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 4 && !pane->isEmpty(); }));
  // One signal per change the pane shows, none for redraws that change nothing.
  const auto signals = changed.count();
  pane->redraw();
  EXPECT_EQ(changed.count(), signals);

  pane->selectSplit(QStringLiteral("updates"));
  EXPECT_EQ(model->inboxSplit(), InboxSplit::updates);
}

TEST_F(ListPaneModelTest, BadSearchTextsReloadWithoutAnError) {
  for (const std::string& text : {std::string(10000, 'q'), std::string("one\ntwo\r\nthree"),
                                 std::string("frobnicate:yes zz:top in:nowhere before:never"), std::string("\"unclosed")}) {
    model->setSearchText(text);
    ASSERT_TRUE(waitUntil([&] { return model->threads().empty() && pane->subtitle() == "No matches"; }))
        << text.substr(0, 40);
    EXPECT_TRUE(pane->showsHints());
  }
}

TEST_F(ListPaneModelTest, SingleSelectionKeys) {
  model->setSelectedThreadID(std::string("acct|a"));
  ASSERT_TRUE(model->openThread());
  // Exact, case-sensitive characters; Escape is no key here.
  for (const char* key : {"E", "J", "x", "\x1b", "", "ee"}) EXPECT_FALSE(pane->handleKey(key)) << key;
  EXPECT_TRUE(pane->handleKey("j"));
  EXPECT_EQ(model->selectedThreadID(), "acct|b");
  EXPECT_TRUE(pane->handleKey("k"));
  EXPECT_EQ(model->selectedThreadID(), "acct|a");
  EXPECT_TRUE(pane->handleKey("s"));
  EXPECT_EQ(column(a, "flagged"), "1");
  EXPECT_TRUE(pane->handleKey("e"));
  EXPECT_EQ(toast(), "Archived");
  EXPECT_EQ(folderOf(a), archive);
  // "z" runs the toast's Undo.
  EXPECT_TRUE(pane->handleKey("z"));
  EXPECT_EQ(folderOf(a), inbox);
  EXPECT_FALSE(model->toast());
  EXPECT_TRUE(pane->handleKey("z"));  // no toast: nothing, still handled
  const int requests = model->searchFocusRequest();
  EXPECT_TRUE(pane->handleKey("/"));
  EXPECT_EQ(model->searchFocusRequest(), requests + 1);
  // Nothing open: the commands do nothing and still answer true.
  model->setSelectedThreadID(std::nullopt);
  for (const char* key : {"e", "#", "s", "u"}) EXPECT_TRUE(pane->handleKey(key)) << key;
  EXPECT_EQ(folderOf(a), inbox);
  EXPECT_FALSE(model->toast());
}

TEST_F(ListPaneModelTest, EveryCommandCallReachesTheModel) {
  using Kind = CommandID;
  auto perform = [&](CommandCall action, const std::string& key) { pane->perform(action, thread(key)); };

  perform(CommandCall::plain(Kind::archive), "a");
  EXPECT_EQ(toast(), "Archived");
  EXPECT_EQ(model->toast()->tone, Tone::success);
  EXPECT_EQ(folderOf(a), archive);
  perform(CommandCall::plain(Kind::trash), "b");
  EXPECT_EQ(toast(), "Moved to Trash");
  EXPECT_EQ(model->toast()->tone, Tone::danger);
  EXPECT_EQ(folderOf(b), trash);
  perform(CommandCall::plain(Kind::junk), "c");
  EXPECT_EQ(toast(), "Marked as junk");
  EXPECT_EQ(model->toast()->tone, Tone::neutral);
  EXPECT_EQ(folderOf(c), junk);
  perform(CommandCall::moveTo(work), "d");
  EXPECT_EQ(folderOf(d), work.id);
  ASSERT_TRUE(reloadAndWait(0));

  const std::int64_t e = message(inbox, "e", {.date = kNow - 30});
  ASSERT_TRUE(reloadAndWait(1));
  perform(CommandCall::plain(Kind::toggleUnread), "e");
  EXPECT_EQ(column(e, "seen"), "1");
  perform(CommandCall::plain(Kind::toggleStar), "e");
  EXPECT_EQ(column(e, "flagged"), "1");
  perform(CommandCall::plain(Kind::togglePin), "e");
  EXPECT_EQ(toast(), "Pinned to the top");
  perform(CommandCall::copyCode("123 456"), "e");
  EXPECT_EQ(desktop->copied.back(), "123456");
  perform(CommandCall::plain(Kind::newFolder), "e");
  ASSERT_TRUE(model->folderSheet());
  auto* create = std::get_if<FolderSheet::Create>(&model->folderSheet()->sheet);
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->accountID, "acct");
  EXPECT_FALSE(create->parent);
  EXPECT_EQ(create->thenFile->id(), "acct|e");
  perform(CommandCall::snooze(SnoozeOption::tomorrow), "e");
  EXPECT_NE(column(e, "snoozedUntil"), "NULL");
  EXPECT_EQ(toast().rfind("Snoozed until", 0), 0u);

  // "Inbox" wakes a snoozed conversation quietly...
  model->setMailbox(Mailbox::snoozed);
  ASSERT_TRUE(reloadAndWait(1));
  model->dismissToast();
  const auto nudgesBefore = nudges.size();
  perform(CommandCall::plain(Kind::moveToInbox), "e");
  EXPECT_EQ(column(e, "snoozedUntil"), "NULL");
  EXPECT_FALSE(model->toast());
  EXPECT_EQ(nudges.size(), nudgesBefore);
  // ...and moves archived mail back with a toast.
  model->setMailbox(Mailbox::archive);
  model->reload(false);
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1 && model->threads()[0].threadKey == "a"; }));
  perform(CommandCall::plain(Kind::moveToInbox), "a");
  EXPECT_EQ(toast(), "Moved to Inbox");
  EXPECT_EQ(model->toast()->tone, Tone::accent);
  EXPECT_EQ(folderOf(a), inbox);
}

TEST_F(ListPaneModelTest, BulkKeysCountWhatMovedAndUndoItAll) {
  select({"a", "b", "c"});
  EXPECT_FALSE(pane->handleKey("j"));  // falls through to the table
  EXPECT_FALSE(pane->handleKey("E"));
  EXPECT_TRUE(pane->handleKey("e"));
  EXPECT_EQ(toast(), "Archived 3 conversations");
  EXPECT_TRUE(model->selectedIDs().empty());
  for (auto row : {a, b, c}) EXPECT_EQ(folderOf(row), archive);
  model->runToastAction();
  for (auto row : {a, b, c}) EXPECT_EQ(folderOf(row), inbox);

  // One conversation refuses to move: the failure toast says so, and its
  // Undo takes back the two that did.
  refuse(b);
  select({"a", "b", "c"});
  EXPECT_TRUE(pane->handleKey("#"));
  EXPECT_EQ(toast(), "Couldn't move these conversations.");
  EXPECT_EQ(folderOf(b), inbox);
  EXPECT_EQ(folderOf(c), trash);
  model->runToastAction();
  EXPECT_EQ(folderOf(a), inbox);
  EXPECT_EQ(folderOf(c), inbox);

  // Nothing moved, as the store refused it: the failure toast without an
  // Undo, no nudge, and the selection still ends.
  model->dismissToast();
  const auto nudgesBefore = nudges.size();
  model->setSelectedIDs({"acct|b", "acct|nothing"});
  EXPECT_TRUE(pane->handleKey("e"));
  EXPECT_EQ(toast(), "Couldn't move these conversations.");
  EXPECT_FALSE(model->hasToastAction());
  EXPECT_EQ(nudges.size(), nudgesBefore);
  EXPECT_TRUE(model->selectedIDs().empty());
}

TEST_F(ListPaneModelTest, BulkReadStarAndEscape) {
  select({"a", "b", "c"});  // a unread, b and c read
  EXPECT_TRUE(pane->handleKey("u"));
  for (auto row : {a, b, c}) EXPECT_EQ(column(row, "seen"), "1");
  // Pressed again once the list shows them read.
  ASSERT_TRUE(waitUntil([&] { return !thread("a").isUnread; }));
  EXPECT_TRUE(pane->handleKey("u"));
  for (auto row : {a, b, c}) EXPECT_EQ(column(row, "seen"), "0");
  EXPECT_TRUE(pane->handleKey("s"));
  for (auto row : {a, b, c}) EXPECT_EQ(column(row, "flagged"), "1");
  EXPECT_EQ(model->selectedIDs().size(), 3u);
  EXPECT_TRUE(pane->handleKey("\x1b"));
  EXPECT_TRUE(model->selectedIDs().empty());
  EXPECT_FALSE(model->toast());
}

TEST_F(ListPaneModelTest, ArchivingABundle) {
  pane->archiveBundle({thread("a"), thread("b"), thread("c"), thread("d")});
  EXPECT_EQ(toast(), "Archived 4 conversations");
  EXPECT_TRUE(model->selectedIDs().empty());
  EXPECT_EQ(folderOf(d), archive);
}

TEST_F(ListPaneModelTest, TheMenuAndSwipesConcernTheirOwnRow) {
  select({"a", "b"});
  QCoreApplication::processEvents();
  const int row = rowOf("d");
  const MenuRows menu = pane->table()->contextMenu(row);
  ASSERT_FALSE(menu.isEmpty());
  EXPECT_EQ(menu[0].title, "Archive");
  pane->table()->runMenuItem(menu[0].id.toInt());
  EXPECT_EQ(folderOf(d), archive);
  EXPECT_EQ(folderOf(a), inbox);
  EXPECT_EQ(toast(), "Archived");
  // The submenus' items run too.
  const MenuRows again = pane->table()->contextMenu(rowOf("c"));
  MenuRow snooze;
  for (const auto& entry : again)
    if (entry.title == "Snooze") snooze = entry;
  ASSERT_GT(snooze.items.size(), 2);
  pane->table()->runMenuItem(snooze.items[2].id.toInt());
  EXPECT_NE(column(c, "snoozedUntil"), "NULL");
  // Headers and rows out of range have no menu and no swipes.
  EXPECT_TRUE(pane->table()->contextMenu(0).isEmpty());
  EXPECT_TRUE(pane->table()->contextMenu(99).isEmpty());
  EXPECT_TRUE(pane->table()->swipeActions(0, QStringLiteral("leading")).isEmpty());
  pane->table()->runMenuItem(99);  // nothing

  const QVariantList leading = pane->table()->swipeActions(rowOf("b"), QStringLiteral("leading"));
  ASSERT_EQ(leading.size(), 1);
  EXPECT_EQ(leading[0].toMap()["title"], "Unread");
  EXPECT_TRUE(pane->table()->runSwipeAction(QStringLiteral("leading"), 0));
  EXPECT_EQ(column(b, "seen"), "0");
  const QVariantList trailing = pane->table()->swipeActions(rowOf("b"), QStringLiteral("trailing"));
  ASSERT_EQ(trailing.size(), 2);
  EXPECT_FALSE(pane->table()->runSwipeAction(QStringLiteral("trailing"), 0));  // Archive: the row leaves
  EXPECT_EQ(folderOf(b), archive);
}

TEST_F(ListPaneModelTest, FocusRequestsWhileHiddenGiveOneFocus) {
  QSignalSpy focus(pane.get(), &ThreadListModel::searchFocusRequested);
  model->requestSearchFocus();
  model->requestSearchFocus();
  EXPECT_EQ(focus.count(), 0);
  pane->setIsShown(true);
  EXPECT_EQ(focus.count(), 1);
  pane->redraw();
  pane->setIsShown(false);
  pane->setIsShown(true);
  EXPECT_EQ(focus.count(), 1);
  // The "from" hint asks for focus; the others do not.
  pane->insertHint(QStringLiteral("from "));
  EXPECT_EQ(model->searchText(), "from ");
  EXPECT_EQ(focus.count(), 2);
  pane->insertHint(QStringLiteral("unread"));
  EXPECT_EQ(model->searchText(), "from unread");
  EXPECT_EQ(focus.count(), 2);
  // A pane made later honours a request nobody handled, once.
  pane->setIsShown(false);
  model->requestSearchFocus();
  pane.reset();
  ThreadListModel later(model.get());
  QSignalSpy laterFocus(&later, &ThreadListModel::searchFocusRequested);
  later.setIsShown(true);
  later.setIsShown(false);
  later.setIsShown(true);
  EXPECT_EQ(laterFocus.count(), 1);
}

TEST_F(ListPaneModelTest, CheckingForNewMailWithoutAnEngineDoesNothing) {
  pane->checkForNewMail();
  EXPECT_TRUE(nudges.empty());
  EXPECT_FALSE(model->toast());
}

}  // namespace
}  // namespace quillmere
