// Tab and Shift+Tab, sent as real key events to an offscreen window, through
// a part that keeps its own stops (as a message page keeps its links)
// between two gates: in at either end, out at either end, never held.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <string>

#include "tests/support/qt/QtWait.h"
#include "views/design/TabGate.h"

namespace quillmere {
namespace {

using testing::waitUntil;

TEST(TabGate, StepsByEdgeAndReason) {
  using Step = TabGate::Step;
  using Edge = TabGate::Edge;
  struct Case {
    Edge edge;
    Qt::FocusReason reason;
    Step step;
  } cases[] = {
      {Edge::Head, Qt::TabFocusReason, Step::enterAtFirst},
      {Edge::Head, Qt::BacktabFocusReason, Step::passBackward},
      {Edge::Tail, Qt::BacktabFocusReason, Step::enterAtLast},
      {Edge::Tail, Qt::TabFocusReason, Step::passForward},
      {Edge::Head, Qt::MouseFocusReason, Step::stay},
      {Edge::Tail, Qt::OtherFocusReason, Step::stay},
  };
  for (const auto& c : cases) EXPECT_EQ(TabGate::step(c.edge, c.reason), c.step) << int(c.edge) << " " << c.reason;
}

// Keeps `stops` stops of its own and hands the keyboard on past its ends
// the way the web engine's view does: to the next item of the window's
// chain from itself.
class Part : public QQuickItem {
 public:
  Part(int stops, QQuickItem* parent) : QQuickItem(parent), stops_(stops) {
    setObjectName(QStringLiteral("part"));
    setSize({100, 40});
  }
  void enter(bool atLast) {
    stop_ = atLast ? stops_ - 1 : 0;
    forceActiveFocus(atLast ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  }
  int stop() const { return stop_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool back = event->key() == Qt::Key_Backtab;
    if (event->key() != Qt::Key_Tab && !back) return event->ignore();
    const int next = stop_ + (back ? -1 : 1);
    if (next >= 0 && next < stops_) {
      stop_ = next;
    } else if (QQuickItem* out = nextItemInFocusChain(!back)) {
      out->forceActiveFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
    event->accept();
  }

 private:
  const int stops_;
  int stop_ = 0;
};

class TabGateTest : public ::testing::Test {
 protected:
  // before, then a holder of [head gate, part, tail gate], then after.
  void build(int stops) {
    before_ = stop("before", 0);
    auto* holder = new QQuickItem(window_.contentItem());
    holder->setY(50);
    auto* head = new TabGate(holder);
    part_ = new Part(stops, holder);
    auto* tail = new TabGate(holder);
    tail->setEdge(TabGate::Edge::Tail);
    for (TabGate* gate : {head, tail}) {
      gate->setActiveFocusOnTab(stops > 0);
      QObject::connect(gate, &TabGate::entered, part_, [this](bool atLast) { part_->enter(atLast); });
    }
    after_ = stop("after", 100);
    window_.resize(200, 200);
    window_.show();
    window_.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    before_->forceActiveFocus();
  }
  QQuickItem* stop(const char* name, qreal y) {
    auto* item = new QQuickItem(window_.contentItem());
    item->setObjectName(QLatin1String(name));
    item->setY(y);
    item->setSize({100, 20});
    item->setActiveFocusOnTab(true);
    return item;
  }
  // Where the keyboard is once the gates have handed it on.
  std::string where() {
    waitUntil([&] { return qobject_cast<TabGate*>(window_.activeFocusItem()) == nullptr; });
    QQuickItem* item = window_.activeFocusItem();
    if (item == part_) return "part " + std::to_string(part_->stop());
    return item ? item->objectName().toStdString() : "nothing";
  }
  std::string press(Qt::Key key) {
    QTest::keyClick(&window_, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    return where();
  }

  QQuickWindow window_;
  QQuickItem* before_ = nullptr;
  QQuickItem* after_ = nullptr;
  Part* part_ = nullptr;
};

TEST_F(TabGateTest, TabGoesInAtEitherEndAndOutAtTheOther) {
  build(2);
  EXPECT_EQ(press(Qt::Key_Tab), "part 0");
  EXPECT_EQ(press(Qt::Key_Tab), "part 1");
  EXPECT_EQ(press(Qt::Key_Tab), "after");
  EXPECT_EQ(press(Qt::Key_Backtab), "part 1");
  EXPECT_EQ(press(Qt::Key_Backtab), "part 0");
  EXPECT_EQ(press(Qt::Key_Backtab), "before");
  EXPECT_EQ(press(Qt::Key_Tab), "part 0");
  EXPECT_EQ(press(Qt::Key_Backtab), "before");
}

TEST_F(TabGateTest, APartWithoutStopsIsPassedOver) {
  build(0);
  EXPECT_EQ(press(Qt::Key_Tab), "after");
  EXPECT_EQ(press(Qt::Key_Backtab), "before");
}

}  // namespace
}  // namespace quillmere
