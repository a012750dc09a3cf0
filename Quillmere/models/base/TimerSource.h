#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quillmere {

// One-off delayed work on the main thread: the toast timer, the snooze wake,
// the delayed mark-read. Models take a source so that tests can run time
// forward by hand; the application uses qt(). Main thread only.
class TimerSource {
 public:
  // A started timer; dropping it cancels the work if it has not run yet.
  class Handle {
   public:
    virtual ~Handle() = default;
  };

  virtual ~TimerSource() = default;

  // Runs `work` once, `delay` from now, on the main thread, unless the
  // handle is dropped first. A negative delay counts as none.
  virtual std::unique_ptr<Handle> start(std::chrono::milliseconds delay, std::function<void()> work) = 0;

  // Single-shot QTimers on the main thread's event loop.
  static std::shared_ptr<TimerSource> qt();
};

}  // namespace quillmere
