/*
 * Drives StateWait on a real event loop with a model of one integer and one signal. Reports are
 * collected in a vector, so the tests can check how many came as well as their values.
 */
#include "models/app/StateWait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <optional>
#include <vector>

#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::processEventsFor;
using testing::waitUntil;

class Model : public QObject {
  Q_OBJECT
 public:
  int value = 0;
  void set(int v) {
    value = v;
    Q_EMIT valueChanged();
  }
 Q_SIGNALS:
  void valueChanged();
};

struct Outcome {
  std::vector<bool> reports;
  // The callback keeps a pointer to this Outcome, which must therefore outlive any report.
  StateWait::Done done() {
    return [this](bool held) { reports.push_back(held); };
  }
};

TEST(StateWait, AConditionThatAlreadyHoldsReportsAtOnceEvenWithoutTime) {
  Model model;
  Outcome outcome;
  EXPECT_EQ(StateWait::start(&model, 0ms, [] { return true; }, outcome.done()), nullptr);
  // No events have been processed yet, so the report came from inside start.
  EXPECT_EQ(outcome.reports, std::vector<bool>{true});
}

TEST(StateWait, ReportsFalseWhenTheTimeRunsOutAndNotEarlier) {
  Model model;
  Outcome outcome;
  QElapsedTimer clock;
  clock.start();
  StateWait::start(&model, 150ms, [&] { return model.value == 1; }, outcome.done());
  model.set(2);  // a change that does not make it hold
  ASSERT_TRUE(waitUntil([&] { return !outcome.reports.empty(); }, 5s));
  // The clock was started before the wait, so 150 ms is a true lower bound here.
  EXPECT_GE(clock.elapsed(), 150);
  EXPECT_EQ(outcome.reports, std::vector<bool>{false});
}

TEST(StateWait, AChangeThatMakesItHoldReportsTrue) {
  Model model;
  Outcome outcome;
  StateWait::start(&model, 10s, [&] { return model.value == 1; }, outcome.done());
  processEventsFor(20ms);
  EXPECT_TRUE(outcome.reports.empty());
  model.set(1);
  ASSERT_TRUE(waitUntil([&] { return !outcome.reports.empty(); }, 1s));
  EXPECT_EQ(outcome.reports, std::vector<bool>{true});
}

TEST(StateWait, AChangeAndTheTimeoutTogetherReportOnce) {
  Model model;
  Outcome outcome;
  StateWait::start(&model, 30ms, [&] { return model.value == 1; }, outcome.done());
  QThread::msleep(60);  // the timer is due, and now a change comes too
  model.set(1);
  model.set(1);
  // The overdue timer and the one test queued by both changes are now pending together. Whichever
  // runs first finds the value 1 and reports true; the other must add nothing.
  processEventsFor(100ms);
  ASSERT_EQ(outcome.reports.size(), 1u);
  EXPECT_TRUE(outcome.reports[0]);  // tested again: it holds now
}

TEST(StateWait, ACancelledWaitReportsFalseAtItsNextTest) {
  Model model;
  Outcome outcome;
  QPointer<StateWait> wait = StateWait::start(&model, 10s, [&] { return model.value == 1; }, outcome.done());
  wait->cancel();
  // The condition holds by the time the queued test runs, yet the cancellation is looked at first.
  model.set(1);
  processEventsFor(50ms);
  EXPECT_EQ(outcome.reports, std::vector<bool>{false});
  // Null because the deferred deletion has run by now.
  EXPECT_TRUE(wait.isNull());
}

}  // namespace
}  // namespace quillmere

#include "StateWait_test.moc"
