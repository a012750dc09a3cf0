#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "model/Date.h"
#include "models/base/TimerSource.h"

namespace quillmere::testing {

// A clock and timers that move only when the test says so: advance() runs
// every timer that falls due, in order of their due times, and moves the
// clock along. Main thread only.
class ManualTimers : public TimerSource, public std::enable_shared_from_this<ManualTimers> {
 public:
  explicit ManualTimers(Date start) : now_(start) {}

  Date now() const { return now_; }
  Clock clock() {
    return [weak = weak_from_this()] {
      auto self = weak.lock();
      return self ? self->now_ : Date();
    };
  }

  std::unique_ptr<Handle> start(std::chrono::milliseconds delay, std::function<void()> work) override {
    auto id = nextID_++;
    double seconds = std::max<double>(0, std::chrono::duration<double>(delay).count());
    pending_[id] = Pending{now_.adding(seconds), seconds, std::move(work)};
    return std::make_unique<ManualHandle>(weak_from_this(), id);
  }

  // Moves the clock on by `seconds`, running what falls due on the way.
  void advance(double seconds) {
    Date end = now_.adding(seconds);
    while (true) {
      auto next = std::min_element(pending_.begin(), pending_.end(),
                                   [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
      if (next == pending_.end() || next->second.due > end) break;
      now_ = std::max(now_, next->second.due);
      auto work = std::move(next->second.work);
      pending_.erase(next);
      work();
    }
    now_ = end;
  }

  // The delays of the timers still waiting, in seconds, in start order.
  std::vector<double> pendingDelays() const {
    std::vector<double> delays;
    for (const auto& [id, pending] : pending_) delays.push_back(pending.delay);
    return delays;
  }

 private:
  struct Pending {
    Date due;
    double delay = 0;
    std::function<void()> work;
  };
  class ManualHandle : public Handle {
   public:
    ManualHandle(std::weak_ptr<ManualTimers> owner, int id) : owner_(std::move(owner)), id_(id) {}
    ~ManualHandle() override {
      if (auto owner = owner_.lock()) owner->pending_.erase(id_);
    }

   private:
    std::weak_ptr<ManualTimers> owner_;
    int id_;
  };

  Date now_;
  int nextID_ = 0;
  std::map<int, Pending> pending_;
};

}  // namespace quillmere::testing
