/*
 * Checks against the real clock that actions run by due time, not by insertion order, and that
 * destroying the timer discards a pending action without waiting for it.
 */
#include "engine/WakeTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

TEST(WakeTimer, RunsActionsInTheOrderOfTheirTimes) {
  std::mutex lock;
  std::vector<int> order;
  std::atomic<int> ran{0};
  {
    WakeTimer timer;
    auto record = [&](int n) {
      return [&, n] {
        std::lock_guard guard(lock);
        order.push_back(n);
        ++ran;
      };
    };
    timer.after(150ms, record(3));
    timer.after(0ms, record(1));
    timer.after(60ms, record(2));
    // Leaves as soon as all three have run, or gives up after 200 sleeps of 10 ms, about two
    // seconds.
    for (int i = 0; i < 200 && ran < 3; ++i) std::this_thread::sleep_for(10ms);
  }
  // Read without the lock: the timer's destructor has joined its thread.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(WakeTimer, StoppingDropsWhatIsNotDue) {
  std::atomic<bool> ran{false};
  auto started = std::chrono::steady_clock::now();
  {
    WakeTimer timer;
    timer.after(1h, [&] { ran = true; });
  }
  EXPECT_FALSE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);  // the destructor did not wait for it
}

}  // namespace
}  // namespace quillmere
