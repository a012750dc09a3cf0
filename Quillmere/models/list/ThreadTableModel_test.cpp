#include "models/list/ThreadTableModel.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "models/commands/Commands.h"
#include "models/list/ThreadListModel.h"
#include "models/testing/AppModelFixture.h"
#include "models/testing/ThreadTableTesting.h"

namespace quillmere {
namespace {

using testing::addTestAccount;
using testing::conversation;
using testing::waitUntil;
using testing::describe;
using testing::kDay;
using testing::kTableNow;
using testing::tableCalendar;
using Rows = std::vector<std::string>;

// The table under the item-model tester, with bindings and callbacks that
// record what the table wrote and asked.
class TableTest : public ::testing::Test {
 protected:
  TableTest() : table([this] { return now; }, [] { return tableCalendar(); }) {}

  ThreadTable value(std::vector<ThreadSummary> threads) {
    ThreadTable value;
    value.threads = std::make_shared<const std::vector<ThreadSummary>>(std::move(threads));
    value.version = ++version;
    value.showsSections = sections;
    value.bundlesSenders = bundles;
    value.isCompact = compact;
    value.pinnedIDs = pinned;
    value.selection = {[this] { return selection; },
                       [this](std::optional<std::string> id) {
                         selection = id;
                         writes.push_back("selection=" + id.value_or("none"));
                       }};
    value.multiSelection = {[this] { return multi; },
                            [this](std::set<std::string> ids) {
                              multi = ids;
                              writes.push_back("multi=" + std::to_string(ids.size()));
                            }};
    value.onKey = [this](const std::string& key) {
      keys.push_back(key);
      return handles.count(key) > 0;
    };
    value.onAction = [this](const CommandCall& action, const ThreadSummary& thread) {
      actions.push_back(std::string(rawValue(action.id)) + ":" + thread.threadKey +
                        (action.code.empty() ? "" : ":" + action.code));
    };
    value.onNearEnd = [this] { ++nearEnd; };
    value.onArchiveBundle = [this](const std::vector<ThreadSummary>& threads) { archivedBundle = threads.size(); };
    return value;
  }
  void show(std::vector<ThreadSummary> threads) { table.update(value(std::move(threads))); }
  Rows rows() const { return describe(table.rows()); }
  QString role(int row, ThreadTableModel::Role role) const {
    return table.data(table.index(row), role).toString();
  }

  Date now = kTableNow;
  ThreadTableModel table;
  QAbstractItemModelTester tester{&table, QAbstractItemModelTester::FailureReportingMode::Fatal};
  QSignalSpy resets{&table, &QAbstractItemModel::modelReset};
  QSignalSpy inserts{&table, &QAbstractItemModel::rowsInserted};
  QSignalSpy removals{&table, &QAbstractItemModel::rowsRemoved};
  QSignalSpy changes{&table, &QAbstractItemModel::dataChanged};
  QSignalSpy reveals{&table, &ThreadTableModel::revealRequested};
  QSignalSpy replacements{&table, &ThreadTableModel::rowsReplaced};
  // Whole reloads: a reset, or every row removed and the new rows inserted.
  int reloads() const { return resets.count() + replacements.count(); }

  std::int64_t version = 0;
  bool sections = true, bundles = false, compact = false;
  std::set<std::string> pinned;
  std::optional<std::string> selection;
  std::set<std::string> multi;
  std::vector<std::string> writes, keys, actions;
  std::set<std::string> handles;
  int nearEnd = 0;
  size_t archivedBundle = 0;
};

const std::vector<ThreadSummary> kList = {conversation("a", "ann@x.com", 0.1), conversation("b", "bob@x.com", 0.2),
                                          conversation("c", "cy@x.com", 1.1), conversation("d", "dee@x.com", 1.2)};

// A header is shorter while it leads the table: a section that comes above
// it, or goes from above it, tells the view its new height.
TEST_F(TableTest, AHeaderThatStopsOrStartsLeadingTheTableChangesHeight) {
  const std::vector<ThreadSummary> yesterday(kList.begin() + 2, kList.end());
  show(yesterday);  // h c d
  ASSERT_EQ(rows(), (Rows{"h|Yesterday", "t|acct|c", "t|acct|d"}));
  const double leading = table.data(table.index(0), ThreadTableModel::HeightRole).toDouble();
  auto heightSignalled = [&](int row) {
    for (const auto& change : changes) {
      const auto roles = change[2].value<QList<int>>();
      if (change[0].value<QModelIndex>().row() <= row && row <= change[1].value<QModelIndex>().row() &&
          (roles.isEmpty() || roles.contains(ThreadTableModel::HeightRole)))
        return true;
    }
    return false;
  };
  changes.clear();
  show(kList);  // h a b h c d: Today comes above
  ASSERT_EQ(resets.count(), 1) << "updated in place, not reloaded";
  EXPECT_GT(table.data(table.index(3), ThreadTableModel::HeightRole).toDouble(), leading);
  EXPECT_TRUE(heightSignalled(3)) << "Yesterday no longer leads, and the view was not told";
  changes.clear();
  show(yesterday);  // Today goes: Yesterday leads again
  EXPECT_EQ(table.data(table.index(0), ThreadTableModel::HeightRole).toDouble(), leading);
  EXPECT_TRUE(heightSignalled(0)) << "Yesterday leads again, and the view was not told";
}

TEST_F(TableTest, TheSmallestUpdate) {
  show(kList);
  EXPECT_EQ(resets.count(), 1);  // the first rows reload the whole table
  EXPECT_EQ(rows(), (Rows{"h|Today", "t|acct|a", "t|acct|b", "h|Yesterday", "t|acct|c", "t|acct|d"}));

  // A new conversation of a new day at the top: inserted with its header.
  auto list = kList;
  list.insert(list.begin(), conversation("n", "new@x.com", -1));
  list.front().date = kTableNow.adding(kDay / 8);  // later today stays "Today"
  show(list);
  ASSERT_EQ(inserts.count(), 1);
  EXPECT_EQ(inserts[0][1].toInt(), 1);
  EXPECT_EQ(inserts[0][2].toInt(), 1);
  EXPECT_EQ(resets.count(), 1);

  // A changed unread flag: that row alone.
  changes.clear();
  list[2].isUnread = true;
  show(list);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 3);
  EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 3);

  // Another new one while a kept row's subject changed: the insertion and
  // that row alone, found in the same pass.
  changes.clear();
  list.insert(list.begin() + 1, conversation("m", "mo@x.com", -1));
  list[1].date = kTableNow.adding(kDay / 16);
  list[3].subject = "Changed";  // b
  show(list);
  ASSERT_EQ(inserts.count(), 2);
  EXPECT_EQ(inserts[1][1].toInt(), 2);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 4);
  EXPECT_EQ(role(4, ThreadTableModel::SubjectRole), "Changed");
  list.erase(list.begin() + 1);
  show(list);
  ASSERT_EQ(removals.count(), 1);
  removals.clear();

  // Archiving the two of yesterday removes them and their header.
  list.resize(3);
  show(list);
  ASSERT_EQ(removals.count(), 1);
  EXPECT_EQ(removals[0][1].toInt(), 4);
  EXPECT_EQ(removals[0][2].toInt(), 6);
  EXPECT_EQ(rows(), (Rows{"h|Today", "t|acct|n", "t|acct|a", "t|acct|b"}));

  // Two places at once: two insertions, then two removals, the table in
  // step with the model after each.
  const Rows three = rows();
  auto spread = list;
  spread.insert(spread.begin() + 1, conversation("p", "p@x.com", 0.15));
  spread.push_back(conversation("q", "q@x.com", 0.19));
  const int insertsBefore = inserts.count(), removalsBefore = removals.count();
  show(spread);
  ASSERT_EQ(inserts.count(), insertsBefore + 2);
  EXPECT_EQ(inserts[insertsBefore][1].toInt(), 2);
  EXPECT_EQ(inserts[insertsBefore + 1][1].toInt(), 5);
  EXPECT_EQ(rows(), (Rows{"h|Today", "t|acct|n", "t|acct|p", "t|acct|a", "t|acct|b", "t|acct|q"}));
  show(list);
  ASSERT_EQ(removals.count(), removalsBefore + 2);
  EXPECT_EQ(rows(), three);
  EXPECT_EQ(resets.count(), 1);

  // Archiving one while the full page brings the next one in at its end, a
  // kept row changed meanwhile: the removal, the insertion, that row; no reload.
  removals.clear();
  inserts.clear();
  changes.clear();
  auto refilled = std::vector<ThreadSummary>{list[0], list[2], kList[2]};
  refilled[1].subject = "Later";
  show(refilled);
  EXPECT_EQ(rows(), (Rows{"h|Today", "t|acct|n", "t|acct|b", "h|Yesterday", "t|acct|c"}));
  ASSERT_EQ(removals.count(), 1);
  EXPECT_EQ(removals[0][1].toInt(), 2);
  EXPECT_EQ(removals[0][2].toInt(), 2);
  ASSERT_EQ(inserts.count(), 1);
  EXPECT_EQ(inserts[0][1].toInt(), 3);
  EXPECT_EQ(inserts[0][2].toInt(), 4);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 2);
  EXPECT_EQ(role(2, ThreadTableModel::SubjectRole), "Later");
  show(list);  // and back, the same way
  EXPECT_EQ(rows(), three);
  EXPECT_EQ(resets.count(), 1);

  // A reorder is neither: the whole table reloads.
  std::swap(list[0], list[2]);
  show(list);
  EXPECT_EQ(reloads(), 2);

  // The same version: the rows stay, whatever the list says.
  table.update([&] {
    auto same = value({});
    same.version = version - 1;
    return same;
  }());
  EXPECT_EQ(table.rows().size(), 4u);

  // Density, sections or bundling reload everything, also for the same list.
  for (bool* flag : {&compact, &sections, &bundles}) {
    const int before = reloads();
    *flag = !*flag;
    show(list);
    EXPECT_GT(reloads(), before);
  }
  EXPECT_EQ(table.data(table.index(0), ThreadTableModel::HeightRole).toDouble(), 56);
}

// A whole reload keeps the view's cells: every row is removed, then the
// new rows inserted, and rowsReplaced follows once the table is settled.
// Only a table that was empty resets.
TEST_F(TableTest, AWholeReloadReplacesEveryRow) {
  const std::vector<ThreadSummary> reversed(kList.rbegin(), kList.rend());
  struct Case {
    const char* name;
    std::vector<ThreadSummary> before, after;
    bool sectionsBefore, sectionsAfter;
    int resets, replacements;
    std::vector<std::pair<int, int>> removed, inserted;
  };
  const std::vector<Case> cases = {
      {"a reorder", kList, reversed, false, false, 0, 1, {{0, 3}}, {{0, 3}}},
      {"a new layout of the same list", kList, kList, true, false, 0, 1, {{0, 5}}, {{0, 3}}},
      {"from an empty table", {}, kList, true, true, 1, 0, {}, {}},
      {"to an empty list", kList, {}, true, true, 0, 0, {{0, 5}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sections = c.sectionsBefore;
    show({});
    show(c.before);
    resets.clear();
    removals.clear();
    inserts.clear();
    replacements.clear();
    int rowsWhenReplaced = -1;
    const auto connection = QObject::connect(&table, &ThreadTableModel::rowsReplaced,
                                             [&] { rowsWhenReplaced = table.rowCount(); });
    sections = c.sectionsAfter;
    show(c.after);
    QObject::disconnect(connection);
    EXPECT_EQ(resets.count(), c.resets);
    EXPECT_EQ(replacements.count(), c.replacements);
    std::vector<std::pair<int, int>> removed, inserted;
    for (const auto& signal : removals) removed.emplace_back(signal[1].toInt(), signal[2].toInt());
    for (const auto& signal : inserts) inserted.emplace_back(signal[1].toInt(), signal[2].toInt());
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(inserted, c.inserted);
    if (c.replacements) {
      EXPECT_EQ(rowsWhenReplaced, static_cast<int>(c.inserted.front().second + 1));
    }
  }
}

TEST_F(TableTest, BundlesReloadAsAWhole) {
  bundles = true;
  auto list = kList;
  list[1].sender.email = "ann@x.com";
  show(list);
  EXPECT_EQ(rows(), (Rows{"h|Today", "b|Today|ann@x.com[a,b] ann@x.com", "h|Yesterday", "t|acct|c", "t|acct|d"}));
  list[3].isUnread = true;
  show(list);
  EXPECT_EQ(reloads(), 2);  // the walk stops at the bundle; equal keys are no insertion or removal
  inserts.clear();
  removals.clear();

  // A click toggles the bundle; the bundle row is never selected.
  table.clickRow(1);
  EXPECT_EQ(rows(), (Rows{"h|Today", "b|Today|ann@x.com[a,b]+ ann@x.com", "t|acct|a", "t|acct|b", "h|Yesterday",
                          "t|acct|c", "t|acct|d"}));
  EXPECT_EQ(inserts.count(), 1);
  EXPECT_EQ(table.data(table.index(2), ThreadTableModel::InsetRole).toDouble(), 14);
  EXPECT_EQ(table.data(table.index(4), ThreadTableModel::InsetRole).toDouble(), 0);
  EXPECT_TRUE(writes.empty());
  table.clickRow(1);
  EXPECT_EQ(table.rows().size(), 5u);
  EXPECT_EQ(removals.count(), 1);

  // Archive All closes the bundle and passes its conversations on.
  table.clickRow(1);
  table.archiveBundle(1);
  EXPECT_EQ(archivedBundle, 2u);
  EXPECT_TRUE(table.expandedBundles().empty());
}

TEST_F(TableTest, SelectionFollowsTheBindings) {
  bundles = true;
  auto list = kList;
  list[1].sender.email = "ann@x.com";  // a and b form a bundle
  show(list);

  // The selection names a conversation inside a closed bundle: it opens,
  // the row is selected and revealed with its header.
  selection = "acct|b";
  show(list);
  EXPECT_EQ(table.selectedRows(), (std::vector<int>{3}));
  ASSERT_EQ(reveals.count(), 1);
  EXPECT_EQ(reveals[0][0].toInt(), 3);
  selection = "acct|c";
  show(list);
  EXPECT_EQ(table.selectedRows(), (std::vector<int>{5}));
  EXPECT_EQ(reveals.last()[0].toInt(), 4);  // the header above it
  EXPECT_TRUE(writes.empty());  // following the bindings writes nothing back

  // Clearing the binding deselects without writing.
  selection.reset();
  show(list);
  EXPECT_TRUE(table.selectedRows().empty());
  EXPECT_TRUE(writes.empty());

  // Several ids in the multi-selection select those rows.
  multi = {"acct|a", "acct|d"};
  show(list);
  EXPECT_EQ(table.selectedRows(), (std::vector<int>{2, 6}));
  EXPECT_TRUE(writes.empty());
}

// A Shift-click extends from the conversation selected last, also when the
// model moved the selection there (j and k, a move that opened the next
// one), not from the row clicked before.
TEST_F(TableTest, AShiftClickExtendsFromTheSelectionTheModelMoved) {
  show(kList);  // h a b h c d
  table.clickRow(1);
  selection = "acct|c";
  show(kList);
  ASSERT_EQ(table.selectedRows(), (std::vector<int>{4}));
  writes.clear();
  table.clickRow(5, Qt::ShiftModifier);
  EXPECT_EQ(table.selectedRows(), (std::vector<int>{4, 5}));
  EXPECT_EQ(multi, (std::set<std::string>{"acct|c", "acct|d"}));
}

TEST_F(TableTest, SelectionFromTheTable) {
  show(kList);  // h a b h c d
  table.clickRow(1);
  EXPECT_EQ(writes, (Rows{"selection=acct|a"}));
  table.clickRow(0);  // a header selects nothing
  EXPECT_EQ(writes.size(), 1u);

  // A range across a header counts only the conversations.
  writes.clear();
  table.clickRow(5, Qt::ShiftModifier);
  EXPECT_EQ(table.selectedRows(), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(multi.size(), 4u);
  EXPECT_EQ(writes, (Rows{"multi=4", "selection=none"}));

  // Back to one row: the multi-selection empties, the selection is set.
  writes.clear();
  table.clickRow(2);
  EXPECT_EQ(writes, (Rows{"multi=0", "selection=acct|b"}));
  writes.clear();
  table.clickRow(4, Qt::ControlModifier);
  EXPECT_EQ(writes, (Rows{"multi=2", "selection=none"}));
  EXPECT_EQ(multi, (std::set<std::string>{"acct|b", "acct|c"}));

  // A selected row that goes away takes its selection with it, unwritten.
  writes.clear();
  multi.clear();
  selection = "acct|b";
  show(kList);
  auto list = kList;
  list.erase(list.begin() + 1);
  selection.reset();
  show(list);
  EXPECT_TRUE(table.selectedRows().empty());
  EXPECT_TRUE(writes.empty());
}

// While nothing is selected, the row of the conversation the list's keys
// select first carries the keyboard cursor (the table draws no ring):
// the list's first conversation, where pinned rows lead the table too, or
// the closed bundle that holds it. The view, told of every change, shows
// it on that row alone.
TEST_F(TableTest, TheKeyboardCursorMarksTheRowTheKeysSelectFirst) {
  // What a view shows: each row's mark, read when the row comes or is
  // said to have changed.
  std::vector<bool> shown;
  auto read = [&](int row) { return table.data(table.index(row), ThreadTableModel::IsKeyboardCursorRole).toBool(); };
  QObject::connect(&table, &QAbstractItemModel::modelReset, [&] {
    shown.clear();
    for (int row = 0; row < table.rowCount(); ++row) shown.push_back(read(row));
  });
  QObject::connect(&table, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
    for (int row = first; row <= last; ++row) shown.insert(shown.begin() + row, read(row));
  });
  QObject::connect(&table, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
    shown.erase(shown.begin() + first, shown.begin() + last + 1);
  });
  QObject::connect(&table, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
    for (int row = from.row(); row <= to.row(); ++row) shown[static_cast<size_t>(row)] = read(row);
  });
  auto marked = [&] {
    Rows rows;
    for (size_t row = 0; row < shown.size(); ++row)
      if (shown[row]) rows.push_back(rowKey(table.rows()[row]));
    return rows;
  };
  auto withNew = kList;
  withNew.insert(withNew.begin(), conversation("n", "new@x.com", 0.05));
  auto bundled = kList;
  bundled[1].sender.email = "ann@x.com";  // a and b form a bundle
  struct CursorStep {
    const char* name;
    std::function<void()> act;
    Rows marked;
  };
  const std::vector<CursorStep> steps = {
      {"a list, nothing selected", [&] { show(kList); }, {"t|acct|a"}},
      {"a conversation selected", [&] { selection = "acct|c"; show(kList); }, {}},
      {"selected in the table", [&] { table.clickRow(2); }, {}},
      {"nothing selected again", [&] { selection.reset(); show(kList); }, {"t|acct|a"}},
      {"a new conversation on top", [&] { show(withNew); }, {"t|acct|n"}},
      {"it went", [&] { show(kList); }, {"t|acct|a"}},
      {"the first one pinned below another",
       [&] {
         pinned = {"acct|c"};
         show(kList);
       },
       {"t|acct|a"}},
      {"the first one in a closed bundle",
       [&] {
         pinned.clear();
         bundles = true;
         show(bundled);
       },
       {"b|Today|ann@x.com"}},
      {"the bundle opened", [&] { table.toggleBundle(QStringLiteral("Today|ann@x.com")); }, {"t|acct|a"}},
      {"several selected", [&] { table.clickRow(5, Qt::ShiftModifier | Qt::ControlModifier); }, {}},
      {"an empty list", [&] { show({}); }, {}},
  };
  for (const CursorStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(marked(), step.marked);
    const auto cursor = table.keyboardCursorRow();
    EXPECT_EQ(cursor ? Rows{rowKey(table.rows()[*cursor])} : Rows{}, step.marked);
  }
}

TEST_F(TableTest, KeysAndPaging) {
  show(kList);
  handles = {"j"};
  EXPECT_TRUE(table.handleKey(Qt::Key_Down, Qt::NoModifier, QString()));
  EXPECT_TRUE(table.handleKey(Qt::Key_Down, Qt::ShiftModifier, QString()));
  EXPECT_EQ(keys, (Rows{"j", "j"}));
  // With Ctrl, Alt or Meta nothing is offered; the arrow moves the table's selection.
  for (int modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
    keys.clear();
    EXPECT_TRUE(table.handleKey(Qt::Key_Down, modifier, QString()));
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(table.handleKey(Qt::Key_E, modifier, QStringLiteral("e")));
  }
  EXPECT_EQ(table.selectedRows(), (std::vector<int>{4}));  // a, b, then past the header to c
  // An arrow no one takes is offered as its text, then moves the selection.
  keys.clear();
  handles.clear();
  EXPECT_TRUE(table.handleKey(Qt::Key_Up, Qt::NoModifier, QString()));
  EXPECT_EQ(keys, (Rows{"k"}));
  EXPECT_EQ(table.selectedRows(), (std::vector<int>{2}));
  keys.clear();
  EXPECT_FALSE(table.handleKey(Qt::Key_E, Qt::ShiftModifier, QStringLiteral("E")));
  EXPECT_EQ(keys, (Rows{"E"}));

  // Paging: cells of the last 40 rows ask, on the next turn of the loop.
  std::vector<ThreadSummary> many;
  for (int i = 0; i < 99; ++i) many.push_back(conversation("m" + std::to_string(i), "x@x.com", 0.001 * i));
  show(many);  // 100 rows with the header
  table.cellShown(59);
  QCoreApplication::processEvents();
  EXPECT_EQ(nearEnd, 0);
  table.cellShown(60);
  table.cellShown(99);
  EXPECT_EQ(nearEnd, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(nearEnd, 2);
  show(kList);
  table.cellShown(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(nearEnd, 3);
}

// The Menu key and Shift+F10 ask for the menu of the selected row; with
// several, of the row a Shift-click extends from. Other modifiers leave
// the keys alone; with nothing selected they are taken and ask for none.
TEST_F(TableTest, TheMenuKeysAskForTheSelectedRowsMenu) {
  show(kList);  // h a b h c d
  QSignalSpy menus(&table, &ThreadTableModel::menuRequested);
  struct Case {
    const char* name;
    std::function<void()> select;
    int key;
    int modifiers;
    bool handled;
    std::optional<int> row;
  } cases[] = {
      {"Menu on the selected row", [&] { table.clickRow(4); }, Qt::Key_Menu, Qt::NoModifier, true, 4},
      {"Shift+F10 on it", [&] { table.clickRow(2); }, Qt::Key_F10, Qt::ShiftModifier, true, 2},
      {"the keypad's Menu", [&] { table.clickRow(5); }, Qt::Key_Menu, Qt::KeypadModifier, true, 5},
      {"a range: the row it extends from",
       [&] {
         table.clickRow(4);
         table.clickRow(1, Qt::ShiftModifier);
       },
       Qt::Key_Menu, Qt::NoModifier, true, 4},
      {"F10 alone is not the menu's", [&] { table.clickRow(2); }, Qt::Key_F10, Qt::NoModifier, false, std::nullopt},
      {"nor Ctrl+Shift+F10", [&] { table.clickRow(2); }, Qt::Key_F10, Qt::ShiftModifier | Qt::ControlModifier, false,
       std::nullopt},
      {"nothing selected", [&] { show({}); }, Qt::Key_Menu, Qt::NoModifier, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    menus.clear();
    EXPECT_EQ(table.handleKey(c.key, c.modifiers, QString()), c.handled);
    if (c.row) {
      ASSERT_EQ(menus.count(), 1);
      EXPECT_EQ(menus.front().front().toInt(), *c.row);
    } else {
      EXPECT_EQ(menus.count(), 0);
    }
  }
}

TEST_F(TableTest, RowTextsActionsAndCodes) {
  auto list = kList;
  list[0].subject = "Your code is 481902";
  list[0].date = kTableNow.adding(-11 * 3600);
  list[1].subject = "Your code is 555123";
  list[1].date = kTableNow.adding(-13 * 3600);
  list[1].isStarred = true;
  show(list);
  EXPECT_EQ(role(1, ThreadTableModel::CodeRole), "481902");
  EXPECT_EQ(role(2, ThreadTableModel::CodeRole), "");
  EXPECT_EQ(role(1, ThreadTableModel::NameRole), "ann@x.com");
  EXPECT_EQ(role(1, ThreadTableModel::KindRole), "thread");
  EXPECT_EQ(role(0, ThreadTableModel::KindRole), "header");
  EXPECT_EQ(role(0, ThreadTableModel::TitleRole), "Today");
  EXPECT_EQ(table.data(table.index(0), ThreadTableModel::HeightRole).toDouble(), 30);
  EXPECT_EQ(table.data(table.index(3), ThreadTableModel::HeightRole).toDouble(), 44);
  EXPECT_EQ(table.data(table.index(2), ThreadTableModel::GlyphsRole).toList().size(), 1);

  table.copyCode(1);
  table.copyCode(2);  // too old: nothing
  table.perform(2, QStringLiteral("toggleStar"));
  table.perform(0, QStringLiteral("archive"));  // a header: nothing
  table.perform(1, QStringLiteral("nonsense"));
  table.perform(1, QStringLiteral("darkMode"));  // not a row's command: nothing
  EXPECT_EQ(actions, (Rows{"copyCode:a:481902", "toggleStar:b"}));
}

TEST_F(TableTest, TheFloatingHeader) {
  show(kList);  // h(30) a b h(44) c d, rows 76
  EXPECT_EQ(table.rowTop(3), 30 + 2 * 76);
  EXPECT_FALSE(table.floatingHeader(-5)["visible"].toBool());
  auto top = table.floatingHeader(10);
  EXPECT_EQ(top["title"].toString(), "Today");
  EXPECT_EQ(top["offset"].toDouble(), 0);
  // The next header pushes it up as it arrives.
  top = table.floatingHeader(30 + 2 * 76 - 10);
  EXPECT_EQ(top["title"].toString(), "Today");
  EXPECT_EQ(top["offset"].toDouble(), -20);
  top = table.floatingHeader(30 + 2 * 76 + 5);
  EXPECT_EQ(top["title"].toString(), "Yesterday");
  EXPECT_EQ(top["height"].toDouble(), 44);
  sections = false;
  show(kList);
  EXPECT_FALSE(table.floatingHeader(100)["visible"].toBool());
}

// The view reads the floating header whenever it scrolls, also inside a
// step of an update (a reset scrolls to the top at once): at the end of
// every step each header must be found where its row is.
TEST_F(TableTest, TheFloatingHeaderAtEveryStep) {
  std::vector<std::string> faults;
  auto read = [&](const char* step) {
    double top = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
      const QModelIndex index = table.index(row);
      if (table.data(index, ThreadTableModel::KindRole) == "header") {
        const QVariantMap floating = table.floatingHeader(top + 1);
        const QString title = table.data(index, ThreadTableModel::TitleRole).toString();
        if (!floating["visible"].toBool() || floating["title"].toString() != title)
          faults.push_back(std::string(step) + ": row " + std::to_string(row) + " " + title.toStdString());
      }
      top += table.data(index, ThreadTableModel::HeightRole).toDouble();
    }
  };
  QObject::connect(&table, &QAbstractItemModel::modelReset, [&] { read("reset"); });
  QObject::connect(&table, &QAbstractItemModel::rowsRemoved, [&] { read("removal"); });
  QObject::connect(&table, &QAbstractItemModel::rowsInserted, [&] { read("insertion"); });

  const auto at = [](const char* key, double daysAgo) { return conversation(key, std::string(key) + "@x.com", daysAgo); };
  const std::vector<std::vector<ThreadSummary>> steps = {
      {at("a", 0.1), at("b", 0.2), at("c", 1.1), at("d", 1.2)},               // reset: hT a b hY c d
      {at("b", 0.2), at("c", 1.1), at("d", 1.2), at("e", 2.2)},               // a left, hY moved up, hTue e came
      {at("b", 0.2), at("d", 1.2)},                                           // c, and hTue e: two spans
      {at("x", 0.05), at("b", 0.2), at("y", 1.5), at("d", 1.2), at("e", 2.2)},  // three insertions
      {at("e", 2.2), at("b", 0.2)},                                           // reordered: reset
  };
  for (const auto& threads : steps) show(threads);
  EXPECT_EQ(rows(), (Rows{"h|Tuesday", "t|acct|e", "h|Today", "t|acct|b"}));
  EXPECT_EQ(reloads(), 2);
  EXPECT_EQ(removals.count(), 4);  // the reorder's replacement is one removal and one insertion
  EXPECT_EQ(inserts.count(), 5);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// ---- The list pane over the application model ----

class ListPaneTest : public testing::AppModelFixture {};

std::vector<ThreadSummary> listed(int count) {
  std::vector<ThreadSummary> list;
  for (int i = 0; i < count; ++i) list.push_back(conversation("t" + std::to_string(i), "x@x.com", 0.0001 * i));
  return list;
}

TEST_F(ListPaneTest, ManyRequestsRaiseTheLimitOncePerSnapshot) {
  for (int i = 0; i < 650; ++i) message(inbox, "t" + std::to_string(i), {.date = kNow - 60 - i});
  model->setInboxSplit(InboxSplit::all);
  ASSERT_TRUE(reloadAndWait(300));
  ThreadListModel pane(model.get());
  ASSERT_EQ(pane.table()->rowCount(), 301);
  // Scrolling near the end asks again and again before the next snapshot.
  for (int row = 280; row <= 300; ++row) pane.table()->cellShown(row);
  QCoreApplication::processEvents();
  EXPECT_EQ(model->listLimit(), 600);
  ASSERT_TRUE(waitUntil([&] { return pane.table()->rowCount() == 601; }));
  pane.table()->cellShown(590);
  pane.table()->cellShown(600);
  QCoreApplication::processEvents();
  EXPECT_EQ(model->listLimit(), 900);
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 650; }));
  EXPECT_TRUE(model->isListComplete());
  pane.table()->cellShown(640);
  QCoreApplication::processEvents();
  EXPECT_EQ(model->listLimit(), 900);
}

TEST_F(ListPaneTest, TheSelectionRunsThroughTheModel) {
  ThreadListModel pane(model.get());
  Store::Snapshot snapshot;
  snapshot.threads = listed(3);
  model->apply(snapshot);
  ASSERT_TRUE(waitUntil([&] { return pane.table()->rowCount() == 4; }));
  pane.table()->clickRow(2);
  EXPECT_EQ(model->selectedThreadID(), "acct|t1");
  pane.table()->clickRow(3, Qt::ShiftModifier);
  EXPECT_EQ(model->selectedIDs(), (std::set<std::string>{"acct|t1", "acct|t2"}));
  EXPECT_EQ(model->selectedThreadID(), std::nullopt);
  // The model's own selection change reaches the table on the next redraw.
  model->setSelectedIDs({});
  model->setSelectedThreadID(std::string("acct|t0"));
  ASSERT_TRUE(waitUntil([&] { return pane.table()->selectedRows() == std::vector<int>{1}; }));
  // j and k step the model's selection.
  EXPECT_TRUE(pane.table()->handleKey(Qt::Key_Down, Qt::NoModifier, QString()));
  EXPECT_EQ(model->selectedThreadID(), "acct|t1");
  EXPECT_FALSE(pane.table()->handleKey(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q")));
}

TEST_F(ListPaneTest, BadgesOnlyForSeveralAccountsListedTogether) {
  ThreadListModel pane(model.get());
  EXPECT_TRUE(pane.accountBadges().empty());
  addTestAccount(store(), "second", "two@example.com");
  Store::Snapshot snapshot;
  snapshot.accounts = store().accounts();
  model->apply(snapshot);
  auto badges = pane.accountBadges();
  ASSERT_EQ(badges.size(), 2u);
  EXPECT_EQ(badges.at("second").color.light, ThemePalette::accountColor(model->account("second")->colorIndex).light);
  model->setAccountFilter(std::string("second"));
  EXPECT_TRUE(pane.accountBadges().empty());
}

}  // namespace
}  // namespace quillmere
