/*
 * Runs one wait on the event loop. Model signals and cancel both go through changed, which queues
 * at most one test at a time, while the timer calls test directly. Only test leads to finish,
 * which reports and schedules the deletion.
 */
#include "models/app/StateWait.h"

#include <QMetaMethod>

namespace quillmere {

QPointer<StateWait> StateWait::start(QObject* model, std::chrono::milliseconds timeout, Condition condition,
                                     Done done) {
  if (condition()) {
    done(true);
    return nullptr;
  }
  return new StateWait(model, timeout, std::move(condition), std::move(done));
}

StateWait::StateWait(QObject* model, std::chrono::milliseconds timeout, Condition condition, Done done)
    : QObject(model), deadline_(timeout), condition_(std::move(condition)), done_(std::move(done)) {
  // Any change of the model may change what the condition reads.
  const QMetaObject* meta = model->metaObject();
  QMetaMethod onChange = metaObject()->method(metaObject()->indexOfSlot("changed()"));
  for (int i = 0; i < meta->methodCount(); ++i) {
    QMetaMethod method = meta->method(i);
    // The signal destroyed has a default argument, so it is also listed without parameters and
    // must be skipped by name.
    if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0 && method.name() != "destroyed")
      connect(model, method, this, onChange);
  }
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &StateWait::test);
  timer_.start(std::max<qint64>(0, deadline_.remainingTime()));
}

void StateWait::cancel() {
  cancelled_ = true;
  changed();
}

void StateWait::changed() {
  if (testQueued_ || finished_) return;
  testQueued_ = true;
  QMetaObject::invokeMethod(this, &StateWait::test, Qt::QueuedConnection);
}

void StateWait::test() {
  testQueued_ = false;
  if (finished_) return;
  // The order settles ties: cancelling beats a condition that holds, and a condition that holds
  // beats a deadline already past.
  if (cancelled_) return finish(false);
  if (condition_()) return finish(true);
  if (deadline_.hasExpired()) return finish(false);
  timer_.start(std::max<qint64>(0, deadline_.remainingTime()));
}

void StateWait::finish(bool held) {
  // Set before done runs, so model signals emitted by the callback queue no further test.
  finished_ = true;
  timer_.stop();
  deleteLater();
  auto done = std::move(done_);
  done(held);
}

}  // namespace quillmere
