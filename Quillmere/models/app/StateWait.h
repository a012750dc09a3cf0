#pragma once

#include <chrono>
#include <functional>

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace quillmere {

// Waits, without blocking the main thread, until a condition over a model's
// state holds or a time limit passes, and then reports once. The condition
// is tested at the start, after every change signal of the model (any
// signal without arguments; tests run queued, one per turn of the event
// loop however many changes came) and when the time runs out. `done(held)`
// runs exactly once: true as soon as the condition holds, false when the
// time is up or the wait is cancelled. The wait belongs to the model: when
// the model goes first, done never runs. Main thread only.
class StateWait : public QObject {
  Q_OBJECT

 public:
  using Condition = std::function<bool()>;
  using Done = std::function<void(bool held)>;

  // Starts a wait. When the condition already holds, `done(true)` runs
  // before this returns and the result is null; otherwise the wait, which
  // deletes itself once it has reported.
  static QPointer<StateWait> start(QObject* model, std::chrono::milliseconds timeout, Condition condition, Done done);

  // Ends the wait: done(false) runs at its next test, queued.
  void cancel();

 private Q_SLOTS:
  void changed();

 private:
  StateWait(QObject* model, std::chrono::milliseconds timeout, Condition condition, Done done);
  void test();
  void finish(bool held);

  QDeadlineTimer deadline_;
  Condition condition_;
  Done done_;
  QTimer timer_;
  bool testQueued_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
};

}  // namespace quillmere
