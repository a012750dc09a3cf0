/*
 * Runs posted work on at most a set number of background tasks, each of which drains the shared
 * queue until it is empty, the lane closes or a stop is asked.
 */
#include "models/base/BackgroundLane.h"

#include <utility>

#include "models/base/Background.h"

namespace quillmere::Background {

Lane::Lane(int width) : width_(width) {}

Lane::~Lane() {
  std::unique_lock guard(lock_);
  closed_ = true;
  queued_.clear();
  idle_.wait(guard, [this] { return running_ == 0; });
}

void Lane::post(std::function<void(std::stop_token)> work) {
  {
    std::lock_guard guard(lock_);
    if (closed_) return;
    queued_.push_back(std::move(work));
    // At full width a running drain picks the work up: it checks the queue under this same lock
    // before it gives up its place.
    if (running_ == width_) return;
    ++running_;
  }
  start([this](std::stop_token stop) { drain(stop); });
}

void Lane::drain(const std::stop_token& stop) {
  for (;;) {
    std::function<void(std::stop_token)> work;
    {
      std::lock_guard guard(lock_);
      if (queued_.empty() || closed_ || stop.stop_requested()) {
        // Notified under the lock, since the waiting destructor may end the lane once it gets the
        // lock.
        if (--running_ == 0) idle_.notify_all();
        return;
      }
      work = std::move(queued_.front());
      queued_.pop_front();
    }
    work(stop);
  }
}

bool Lane::waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock guard(lock_);
  return idle_.wait_for(guard, limit, [this] { return running_ == 0; });
}

}  // namespace quillmere::Background
