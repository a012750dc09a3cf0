#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillmere {

// Holds callers back until released, for at most a given time from the
// hold: once that has passed, the hold is over for every caller, those
// waiting and those still to come, so that a hold whose release never comes
// (a window shown but never exposed never draws its first frame) costs a
// process that wait once, not once per caller. Any thread.
class LoadingHold {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts a hold that ends with release() or `longest` from now.
  void hold(Clock::duration longest);
  void release();
  // Returns once no hold is in force.
  void wait();
  bool isHeld();

 private:
  // State below is protected by lock_.
  std::mutex lock_;
  bool held_ = false;
  Clock::time_point ends_;
  std::condition_variable released_;
};

}  // namespace quillmere
