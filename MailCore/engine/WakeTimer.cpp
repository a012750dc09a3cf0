/*
 * Runs queued actions on one worker thread, earliest due time first. after() inserts under the
 * lock and wakes run(), which sleeps until the first entry is due, removes it and calls it.
 */
#include "engine/WakeTimer.h"

namespace quillmere {

WakeTimer::WakeTimer() : thread_([this](std::stop_token stop) { run(stop); }) {}

WakeTimer::~WakeTimer() {
  // Ends either wait in run(), since both take the stop token; an action already running finishes
  // before join() returns.
  thread_.request_stop();
  thread_.join();
}

void WakeTimer::after(Clock::duration delay, Action action) {
  {
    std::lock_guard guard(lock_);
    due_.emplace(Clock::now() + delay, std::move(action));
  }
  changed_.notify_all();
}

void WakeTimer::run(std::stop_token stop) {
  std::unique_lock guard(lock_);
  while (!stop.stop_requested()) {
    if (due_.empty()) {
      changed_.wait(guard, stop, [&] { return !due_.empty(); });
      continue;
    }
    auto next = due_.begin();
    if (next->first > Clock::now()) {
      auto when = next->first;
      // Wakes early for an earlier action added meanwhile, or a stop.
      changed_.wait_until(guard, stop, when, [&] { return due_.begin()->first < when; });
      continue;
    }
    Action action = std::move(next->second);
    due_.erase(next);
    // Released during the call, so an action can itself call after() without deadlocking on lock_.
    guard.unlock();
    action();
    guard.lock();
  }
}

}  // namespace quillmere
