/*
 * Checks a stream from both ends: the order of values, errors, timeouts, cancelling, and the
 * thread behind run(). Tests using make() drive producer and consumer from a single thread, which
 * fixes the order of events. Those using run() rely on next() waiting for the body and on the
 * destructor joining its thread.
 */
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

TEST(Stream, DeliversBufferedValuesThenEnds) {
  auto [stream, producer] = Stream<int>::make();
  EXPECT_TRUE(producer.yield(1));
  EXPECT_TRUE(producer.yield(2));
  producer.finish();
  EXPECT_FALSE(producer.yield(3));
  std::vector<int> seen;
  for (int value : stream) seen.push_back(value);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_TRUE(stream.isEnded());
  EXPECT_FALSE(stream.next());
}

TEST(Stream, AnErrorComesAfterTheBufferedValuesOnce) {
  auto [stream, producer] = Stream<std::string>::make();
  producer.yield("a");
  producer.fail(std::make_exception_ptr(std::runtime_error("broken")));
  EXPECT_EQ(stream.next(), "a");
  EXPECT_THROW(stream.next(), std::runtime_error);
  // Throwing cleared the stored error, so the ended stream now just gives no value.
  EXPECT_FALSE(stream.next());
}

TEST(Stream, TimeoutGivesNothingWithoutEndingTheStream) {
  auto [stream, producer] = Stream<int>::make();
  EXPECT_FALSE(stream.next(20ms));
  EXPECT_FALSE(stream.isEnded());
  producer.yield(5);
  EXPECT_EQ(stream.next(20ms), 5);
}

TEST(Stream, ConsumerCancelReachesTheProducer) {
  auto [stream, producer] = Stream<int>::make();
  int called = 0;
  producer.onCancel([&] { ++called; });
  producer.yield(1);
  stream.cancel();
  // The second call finds the stream already cancelled and returns before any callback, so the
  // count stays at 1.
  stream.cancel();
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(producer.isCancelled());
  EXPECT_FALSE(producer.yield(2));
  EXPECT_FALSE(stream.next());  // buffered values are dropped
  producer.onCancel([&] { ++called; });  // late registration runs at once
  EXPECT_EQ(called, 2);
}

TEST(Stream, RunStopsAndJoinsItsThreadWhenDropped) {
  // Declared outside the block because the body still writes to it while the stream is being
  // destroyed.
  std::atomic<bool> bodyEnded{false};
  {
    auto stream = Stream<int>::run([&](Stream<int>::Producer out, std::stop_token stop) {
      for (int i = 0; !stop.stop_requested(); ++i) {
        // Cancelling ends the loop either way, through the stop token or through yield() returning
        // false, and both paths reach bodyEnded.
        if (!out.yield(i)) break;
        std::this_thread::sleep_for(1ms);
      }
      bodyEnded = true;
    });
    EXPECT_EQ(stream.next(), 0);
    EXPECT_EQ(stream.next(), 1);
  }  // the consumer stops early
  // Needs no wait: the destructor has cancelled the stream and joined the thread.
  EXPECT_TRUE(bodyEnded);
}

TEST(Stream, RunFinishesOrFailsWithItsBody) {
  auto done = Stream<int>::run([](Stream<int>::Producer out, std::stop_token) { out.yield(7); });
  EXPECT_EQ(done.next(), 7);
  EXPECT_FALSE(done.next());
  auto failed = Stream<int>::run([](Stream<int>::Producer, std::stop_token) { throw std::runtime_error("no"); });
  EXPECT_THROW(failed.next(), std::runtime_error);
  // A stream moved elsewhere keeps working; the moved-to one owns the thread.
  auto moved = Stream<int>::run([](Stream<int>::Producer out, std::stop_token) { out.yield(1); });
  // The move takes the state and the thread together, leaving moved without a state, which its
  // destructor tolerates.
  Stream<int> target = std::move(moved);
  EXPECT_EQ(target.next(), 1);
}

}  // namespace
}  // namespace quillmere
