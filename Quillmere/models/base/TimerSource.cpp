#include "models/base/TimerSource.h"

#include <algorithm>

#include <QTimer>

namespace quillmere {

namespace {

class QtHandle : public TimerSource::Handle {
 public:
  QtHandle(std::chrono::milliseconds delay, std::function<void()> work) : timer_(new QTimer) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [work = std::move(work)] { work(); });
    timer_->start(std::max(delay, std::chrono::milliseconds(0)));
  }
  // The work often drops its own handle (a reload replaces the snooze
  // wake), so the timer may be inside its own signal here: stopped now,
  // deleted once control is back in the event loop.
  ~QtHandle() override {
    timer_->stop();
    timer_->disconnect();
    timer_->deleteLater();
  }

 private:
  QTimer* timer_;
};

class QtTimerSource : public TimerSource {
 public:
  std::unique_ptr<Handle> start(std::chrono::milliseconds delay, std::function<void()> work) override {
    return std::make_unique<QtHandle>(delay, std::move(work));
  }
};

}  // namespace

std::shared_ptr<TimerSource> TimerSource::qt() { return std::make_shared<QtTimerSource>(); }

}  // namespace quillmere
