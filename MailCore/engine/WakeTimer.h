#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quillmere {

// One thread that runs actions at their times (a scheduled send wakes its
// session). Owned by its user: the destructor stops the thread and drops the
// actions not yet due, so nothing runs after it. Any thread.
class WakeTimer {
 public:
  using Clock = std::chrono::steady_clock;
  using Action = std::function<void()>;

  WakeTimer();
  ~WakeTimer();
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

  // Runs the action on the timer's thread once `delay` has passed. An
  // action must not block for long: later ones wait for it.
  void after(Clock::duration delay, Action action);

 private:
  void run(std::stop_token stop);

  std::mutex lock_;
  std::condition_variable_any changed_;
  // State below is protected by lock_.
  std::multimap<Clock::time_point, Action> due_;

  std::jthread thread_;  // last: starts once the state above exists
};

}  // namespace quillmere
