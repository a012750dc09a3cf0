/*
 * Checks how a bridge carries a stream's values and its end to a receiver, using a QObject that
 * records all it is given. Streams are fed by hand through the producer that `make` returns, or by
 * a body passed to `run`. Results arrive through the main thread's event loop, so each test turns
 * that loop with `waitUntil` or `processEventsFor` before judging them. The cases go from a normal
 * end and a thrown error to the ways of stopping early: another stream, a deleted receiver, an
 * explicit cancel.
 */
#include "models/base/StreamBridge.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::processEventsFor;
using testing::waitUntil;

struct Receiver : QObject {
  std::vector<int> values;
  std::vector<bool> onMainThread;
  int ends = 0;
  std::exception_ptr error;
  // Declared last, so it is destroyed first, while the members its callbacks write to still exist.
  StreamBridge<int> bridge;

  void follow(Stream<int> stream) {
    bridge.follow(
        this, std::move(stream),
        [this](int value) {
          values.push_back(value);
          onMainThread.push_back(QThread::currentThread() == thread());
        },
        [this](std::exception_ptr failure) {
          // A normal finish passes a null `failure`, so the count, not `error`, tells that the
          // stream is over.
          ++ends;
          error = failure;
        });
  }
};

TEST(StreamBridge, DeliversEachValueInOrderOnTheMainThreadThenTheEnd) {
  Receiver receiver;
  auto [stream, producer] = Stream<int>::make();
  receiver.follow(std::move(stream));
  for (int i = 0; i < 100; ++i) producer.yield(i);
  producer.finish();
  ASSERT_TRUE(waitUntil([&] { return receiver.ends == 1; }));
  ASSERT_EQ(receiver.values.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(receiver.values[i], i);
  EXPECT_EQ(std::count(receiver.onMainThread.begin(), receiver.onMainThread.end(), true), 100);
  EXPECT_FALSE(receiver.error);
  EXPECT_FALSE(receiver.bridge.isFollowing());
  EXPECT_TRUE(Background::waitUntilIdle(5s));
}

TEST(StreamBridge, PassesTheProducersError) {
  Receiver receiver;
  receiver.follow(Stream<int>::run([](Stream<int>::Producer out, std::stop_token) {
    out.yield(7);
    throw std::runtime_error("gone");
  }));
  ASSERT_TRUE(waitUntil([&] { return receiver.ends == 1; }));
  EXPECT_EQ(receiver.values, std::vector<int>{7});
  ASSERT_TRUE(receiver.error);
  EXPECT_THROW(std::rethrow_exception(receiver.error), std::runtime_error);
}

TEST(StreamBridge, FollowingAnotherStreamCancelsTheFirstAndDropsItsQueuedValues) {
  Receiver receiver;
  auto [first, firstProducer] = Stream<int>::make();
  receiver.follow(std::move(first));
  firstProducer.yield(1);
  ASSERT_TRUE(waitUntil([&] { return receiver.values.size() == 1; }));
  // Queued on the main thread but not yet run when the stream is replaced.
  firstProducer.yield(2);
  // Sleeping does not turn the event loop, so 2 has time to be queued but cannot be delivered
  // before the second `follow`.
  QThread::msleep(50);
  auto [second, secondProducer] = Stream<int>::make();
  receiver.follow(std::move(second));
  EXPECT_TRUE(firstProducer.isCancelled());
  secondProducer.yield(10);
  // At least 2, not exactly 2: a stray 2 would make {1, 2, 10}, which should fail the comparison
  // below and not this wait.
  ASSERT_TRUE(waitUntil([&] { return receiver.values.size() >= 2; }));
  processEventsFor(50ms);
  EXPECT_EQ(receiver.values, (std::vector<int>{1, 10}));
  EXPECT_EQ(receiver.ends, 0);  // a cancelled stream reports no end
}

TEST(StreamBridge, AGoneReceiverCancelsTheStreamAndGetsNothing) {
  auto* receiver = new QObject;
  StreamBridge<int> bridge;  // outlives the receiver on purpose
  int delivered = 0;
  auto [stream, producer] = Stream<int>::make();
  bridge.follow(receiver, std::move(stream), [&](int) { ++delivered; });
  producer.yield(1);
  // No event has been processed since the yield, so the 1 cannot have been delivered yet.
  delete receiver;
  processEventsFor(50ms);
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(producer.isCancelled());
  EXPECT_FALSE(bridge.isFollowing());
  EXPECT_TRUE(Background::waitUntilIdle(5s));
}

TEST(StreamBridge, CancellingDoesNotWaitForABusyProducer) {
  // Outside the inner block because the producer still writes it after the receiver is gone.
  std::atomic<bool> producerDone = false;
  {
    Receiver receiver;
    receiver.follow(Stream<int>::run([&](Stream<int>::Producer out, std::stop_token) {
      out.yield(1);
      QThread::msleep(300);  // a long computation that does not look at the stop token
      producerDone = true;
    }));
    ASSERT_TRUE(waitUntil([&] { return receiver.values.size() == 1; }));
    QElapsedTimer timer;
    timer.start();
    receiver.bridge.cancel();
    EXPECT_LT(timer.elapsed(), 100);
  }
  // Still false after the block, so destroying the receiver did not wait out the 300 ms either.
  EXPECT_FALSE(producerDone);
  EXPECT_TRUE(Background::waitUntilIdle(5s));
  EXPECT_TRUE(producerDone);  // the reader joined it off the main thread
}

}  // namespace
}  // namespace quillmere
