// The conversation table drawn in an offscreen window over its model: fixed
// row heights with few live cells for a long list, clicks and keys reaching
// the model, the selection shape following the accent, and paging asked by
// the cells near the end.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "models/app/AccentStore.h"
#include "models/list/ThreadTableModel.h"
#include "models/testing/ThreadTableTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ListOnScreen.h"
#include "tests/support/qt/QtWait.h"
#include "views/design/Theme.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using testing::conversation;
using testing::kTableNow;
using testing::waitUntil;

class ThreadTableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::prepareViewEngine(engine_);
    QString error;
    list_ = testing::createView(engine_, "ThreadTable {}", {{QStringLiteral("table"), QVariant::fromValue<QObject*>(&table_)}}, error);
    ASSERT_TRUE(list_) << qPrintable(error);
    testing::showInWindow(*list_, window_, QSize(384, 600));
  }

  // Rows `from` to `count` - 1, newest first; a negative `from` adds newer ones.
  void show(int count, const std::string& prefix = "t", bool sections = true, int from = 0) {
    std::vector<ThreadSummary> threads;
    for (int i = from; i < count; ++i) threads.push_back(conversation(prefix + std::to_string(i), "x@x.com", 0.0001 * i));
    ThreadTable value;
    value.threads = std::make_shared<const std::vector<ThreadSummary>>(std::move(threads));
    value.version = ++version_;
    value.showsSections = sections;
    value.selection = {[this] { return selection_; }, [this](std::optional<std::string> id) { selection_ = id; }};
    value.multiSelection = {[] { return std::set<std::string>(); }, [](std::set<std::string>) {}};
    value.onKey = [this](const std::string& key) {
      keys_.push_back(key);
      return key == "j";
    };
    value.onNearEnd = [this] { ++nearEnd_; };
    table_.update(value);
    window_.grabWindow();
  }

  // A list of the conversations named by `keys`, in that order, newest first.
  void showKeys(const std::vector<int>& keys) {
    std::vector<ThreadSummary> threads;
    for (int key : keys) threads.push_back(conversation("t" + std::to_string(key), "x@x.com", 0.0001 * key));
    showThreads(std::move(threads));
  }

  void showThreads(std::vector<ThreadSummary> threads, bool sections = true) {
    ThreadTable value;
    value.showsSections = sections;
    value.threads = std::make_shared<const std::vector<ThreadSummary>>(std::move(threads));
    value.version = ++version_;
    value.selection = {[this] { return selection_; }, [this](std::optional<std::string> id) { selection_ = id; }};
    value.multiSelection = {[] { return std::set<std::string>(); }, [](std::set<std::string>) {}};
    table_.update(value);
  }

  void scrollTo(int row) {
    QMetaObject::invokeMethod(list_.get(), "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 2 /* ListView.End */));
    window_.grabWindow();
  }

  // The live cells, by their row.
  std::map<int, QQuickItem*> cells() {
    std::map<int, QQuickItem*> out;
    auto* content = list_->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* child : content->childItems())
      if (child->isVisible() && child->property("index").isValid()) out[child->property("index").toInt()] = child;
    return out;
  }
  static QQuickItem* named(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name) return child;
      if (QQuickItem* found = named(child, name)) return found;
    }
    return nullptr;
  }

  testing::ScopedHome home_;
  ThreadTableModel table_{[] { return kTableNow; }, [] { return testing::tableCalendar(); }};
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> list_;
  std::int64_t version_ = 0;
  std::optional<std::string> selection_;
  std::vector<std::string> keys_;
  int nearEnd_ = 0;
};

TEST_F(ThreadTableViewTest, FixedHeightsAndFewCellsForALongList) {
  show(10'000);
  auto live = cells();
  ASSERT_FALSE(live.empty());
  EXPECT_EQ(live.at(0)->height(), 30);
  EXPECT_EQ(live.at(1)->height(), 76);
  EXPECT_LT(live.size(), 40u);
  // Scrolling far reuses the cells.
  scrollTo(5000);
  EXPECT_LT(cells().size(), 40u);
  EXPECT_TRUE(cells().count(5000));
}

TEST_F(ThreadTableViewTest, ClicksKeysAndTheSelectionShape) {
  show(20);
  QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30 + 76 + 38));
  EXPECT_EQ(selection_, "acct|t1");
  QQuickItem* shape = named(cells().at(2), QStringLiteral("selection"));
  ASSERT_TRUE(shape);
  ASSERT_TRUE(waitUntil([&] { return shape->isVisible(); }));
  const QColor before = shape->property("color").value<QColor>();
  EXPECT_EQ(before, Theme::instance().accentFill());

  // A new accent recolours the selection in place.
  const AccentChoice previous = AccentStore::shared().choice();
  AccentStore::shared().setChoice(AccentChoice::named(AccentChoice::Kind::green));
  EXPECT_NE(shape->property("color").value<QColor>(), before);
  AccentStore::shared().setChoice(previous);

  // Down reaches the model as "j"; with Ctrl it moves the table's own selection.
  QTest::keyClick(&window_, Qt::Key_Down);
  EXPECT_EQ(keys_, (std::vector<std::string>{"j"}));
  QTest::keyClick(&window_, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(keys_.size(), 1u);
  EXPECT_EQ(selection_, "acct|t2");
}

// A right click leaves the selection as it was (the menu acts on its own row).
TEST_F(ThreadTableViewTest, ARightClickSelectsNothing) {
  show(20);
  QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30 + 38));
  ASSERT_EQ(selection_, "acct|t0");
  QTest::mouseClick(&window_, Qt::RightButton, Qt::NoModifier, QPoint(200, 30 + 76 + 38));
  QCoreApplication::processEvents();
  EXPECT_EQ(selection_, "acct|t0");
  // Once the menu is closed, the next left click selects again.
  QTest::keyClick(&window_, Qt::Key_Escape);
  QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30 + 76 + 38));
  EXPECT_EQ(selection_, "acct|t1");
}

// The pointing hand over rows and over the empty space below the last one.
TEST_F(ThreadTableViewTest, PointingHandOverTheWholeList) {
  show(2);
  for (const QPoint& point : {QPoint(200, 30 + 38), QPoint(200, 500)}) {
    window_.unsetCursor();
    QTest::mouseMove(&window_, point);
    EXPECT_TRUE(waitUntil([&] { return window_.cursor().shape() == Qt::PointingHandCursor; }))
        << point.x() << "," << point.y();
  }
}

// A cell reused while its row was still sliding in shows its next row
// whole, not half faded where the transition stopped.
TEST_F(ThreadTableViewTest, ACellReusedMidArrivalShowsItsNextRowWhole) {
  show(200);
  show(200, "t", true, -2);  // two arrive at the top, sliding in
  scrollTo(100);
  for (const auto& [row, cell] : cells()) {
    EXPECT_EQ(cell->opacity(), 1) << "row " << row;
    EXPECT_EQ(cell->property("slide").toDouble(), 0) << "row " << row;
  }
}

// A list that replaces every row (here a search's list without sections
// after a scrolled mailbox) shows from the top at once in the cells the
// old rows had: none made anew, none fading in, and those near the end
// still ask for more.
TEST_F(ThreadTableViewTest, AnotherListTakesTheOldCellsFromTheTop) {
  show(200);
  scrollTo(100);
  std::set<QQuickItem*> made;
  auto* content = list_->property("contentItem").value<QQuickItem*>();
  for (QQuickItem* child : content->childItems())
    if (child->property("index").isValid()) made.insert(child);
  nearEnd_ = 0;
  show(30, "s", false);
  EXPECT_DOUBLE_EQ(list_->property("contentY").toDouble(), list_->property("originY").toDouble());
  auto live = cells();
  ASSERT_TRUE(live.count(0));
  EXPECT_EQ(live.at(0)->property("kind").toString(), QStringLiteral("thread"));
  EXPECT_EQ(live.at(0)->y(), list_->property("originY").toDouble());
  for (const auto& [row, cell] : live) {
    EXPECT_TRUE(made.count(cell)) << "row " << row << " has a new cell";
    EXPECT_EQ(cell->opacity(), 1) << "row " << row;
  }
  EXPECT_TRUE(waitUntil([&] { return nearEnd_ > 0; }));
}

// A list that replaces every row makes cells only for the rows in the
// window before its first frame is drawn; the rows ahead of the window,
// made ready for scrolling, follow after that frame.
TEST_F(ThreadTableViewTest, AReplacedListMakesTheRowsAheadAfterItsFirstFrame) {
  show(200);
  // 600 points of rows ahead of a 600-point window, made while it idles.
  ASSERT_TRUE(waitUntil([&] { return cells().rbegin()->first > 12; }));
  std::vector<ThreadSummary> threads;
  for (int i = 0; i < 200; ++i) threads.push_back(conversation("s" + std::to_string(i), "x@x.com", 0.0001 * i));
  showThreads(std::move(threads), false);
  auto live = cells();
  ASSERT_FALSE(live.empty());
  EXPECT_EQ(live.begin()->first, 0);
  EXPECT_LE(live.rbegin()->first, 8) << "rows ahead of the window made before the first frame";
  bool drawn = false;
  QObject::connect(&window_, &QQuickWindow::frameSwapped, &window_, [&] { drawn = true; });
  window_.update();
  EXPECT_TRUE(waitUntil([&] { return drawn && cells().rbegin()->first > 12; }));
  EXPECT_EQ(cells().at(0)->property("kind").toString(), QStringLiteral("thread"));
}

// Lists that follow each other, some faster than the rows' transitions (a
// search typed fast, cleared, a tab switched while mail arrives): once the
// table settles it draws exactly the last list's rows, and nothing of the
// lists before.
TEST_F(ThreadTableViewTest, EveryUpdateLeavesExactlyTheNewRowsDrawn) {
  auto range = [](int from, int to) {
    std::vector<int> keys;
    for (int key = from; key < to; ++key) keys.push_back(key);
    return keys;
  };
  struct Step {
    std::vector<int> keys;
    int pauseMs;  // before the next step; shorter than a transition mid-way
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a search narrows the list", {{range(0, 12), 400}, {{3}, 0}}},
      {"a search typed fast", {{range(0, 12), 400}, {{0, 2, 4, 6, 8}, 40}, {{0, 4, 8}, 40}, {{4}, 0}}},
      {"a search cleared mid-way", {{range(0, 12), 400}, {{5}, 60}, {range(0, 12), 30}, {{5, 6}, 0}}},
      {"mail arriving while rows leave", {{range(0, 12), 400}, {range(0, 6), 30}, {range(-2, 6), 30}, {{-2, 3}, 0}}},
      {"another list while rows leave", {{range(0, 12), 400}, {range(6, 12), 50}, {range(100, 103), 0}}},
      {"emptied while rows arrive", {{range(4, 12), 400}, {range(0, 12), 30}, {{}, 60}, {range(0, 2), 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& step : c.steps) {
      showKeys(step.keys);
      testing::processEventsFor(std::chrono::milliseconds(step.pauseMs));
    }
    std::string mismatch;
    waitUntil([&] { return (mismatch = testing::listOnScreenMismatch(&window_, list_.get(), ThreadTableModel::AccessibleNameRole)).empty(); },
              std::chrono::seconds(2));
    EXPECT_EQ(mismatch, "");
  }
}

// Each row draws its own flag glyphs in its cell, also when the cell was
// another row's with more or fewer of them, and the mail's texts as written:
// a subject with tags shows the tags, not bold type (nor pictures fetched
// for an image tag).
TEST_F(ThreadTableViewTest, ReusedCellsDrawTheirRowsGlyphsAndTextsAsWritten) {
  // Flags by row: none, attachment, star, both.
  auto threads = [](const std::string& prefix, int count, int shift) {
    std::vector<ThreadSummary> list;
    for (int i = 0; i < count; ++i) {
      ThreadSummary thread = conversation(prefix + std::to_string(i), "x@x.com", 0.0001 * i);
      thread.hasAttachment = (i + shift) % 4 == 1 || (i + shift) % 4 == 3;
      thread.isStarred = (i + shift) % 4 >= 2;
      thread.subject = "<b>Budget</b> " + thread.threadKey;
      list.push_back(thread);
    }
    return list;
  };
  auto glyphsOf = [](QQuickItem* cell) {
    std::vector<std::pair<qreal, QString>> shown;
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
      for (QQuickItem* child : item->childItems()) {
        if (child->property("glyph").isValid() && child->isVisible())
          shown.emplace_back(child->mapToScene(QPointF()).x(), child->property("name").toString());
        visit(child);
      }
    };
    visit(cell);
    std::sort(shown.begin(), shown.end());
    QStringList names;
    for (const auto& glyph : shown) names << glyph.second;
    return names.join(QLatin1Char(' '));
  };
  showThreads(threads("a", 12, 0), false);
  window_.grabWindow();
  for (int shift : {1, 2, 3}) {
    SCOPED_TRACE(shift);
    const auto list = threads("s" + std::to_string(shift), 12, shift);
    showThreads(list, false);
    window_.grabWindow();
    for (const auto& [row, cell] : cells()) {
      if (row < 0) continue;  // a cell on its way to the pool
      const ThreadSummary& thread = list.at(static_cast<size_t>(row));
      QStringList expected;
      if (thread.hasAttachment) expected << "paperclip";
      if (thread.isStarred) expected << "star.fill";
      EXPECT_EQ(glyphsOf(cell), expected.join(QLatin1Char(' '))) << "row " << row;
      QQuickItem* subject = named(cell, "subject");
      ASSERT_TRUE(subject) << "row " << row;
      const QString written = QString::fromStdString(thread.subject);
      const QFontMetricsF metrics(subject->property("font").value<QFont>());
      EXPECT_NEAR(subject->property("contentWidth").toDouble(), metrics.horizontalAdvance(written), 2) << "row " << row;
    }
  }
}

TEST_F(ThreadTableViewTest, CellsNearTheEndAskForMore) {
  show(200);
  QCoreApplication::processEvents();
  EXPECT_EQ(nearEnd_, 0);
  scrollTo(199);
  ASSERT_TRUE(waitUntil([&] { return nearEnd_ > 0; }));
}

}  // namespace
}  // namespace quillmere
