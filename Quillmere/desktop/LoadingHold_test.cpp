#include "desktop/LoadingHold.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// A hold whose release never comes (a window shown but never exposed) ends
// once for every caller: those after the first wait no more.
TEST(LoadingHold, AHoldThatOutlastsItsLongestEndsForEveryLaterCaller) {
  LoadingHold hold;
  hold.hold(10ms);
  EXPECT_TRUE(hold.isHeld());
  hold.wait();
  EXPECT_FALSE(hold.isHeld()) << "the hold is still in force for the next caller";
  // A later caller on another thread finds nothing to wait for, however
  // long a fresh hold would be.
  auto later = std::async(std::launch::async, [&] {
    hold.wait();
    return hold.isHeld();
  });
  EXPECT_FALSE(later.get());
}

// Released, every waiting caller goes on; a new hold holds again.
TEST(LoadingHold, AReleaseLetsEveryWaitingCallerGo) {
  LoadingHold hold;
  hold.hold(1h);
  std::promise<void> waiting;
  auto first = std::async(std::launch::async, [&] {
    waiting.set_value();
    hold.wait();
  });
  auto second = std::async(std::launch::async, [&] { hold.wait(); });
  waiting.get_future().wait();
  EXPECT_TRUE(hold.isHeld());
  hold.release();
  first.get();
  second.get();
  EXPECT_FALSE(hold.isHeld());
  hold.hold(1h);
  EXPECT_TRUE(hold.isHeld());
  hold.release();
}

}  // namespace
}  // namespace quillmere
