/*
 * Exercises withTimeout through its four outcomes: a result, the operation's own error, an overrun
 * and a stop request. The blocking cases use operations that return only once `cancel` has run, so
 * a watchdog that failed to call it would hang the test. The remaining tests fix the sentence
 * userMessage gives for each kind of error and what makes two ConnectFailure values equal.
 */
#include "engine/TimeLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "engine/ConnectFailure.h"
#include "engine/UserMessage.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

TEST(WithTimeout, ResultBeforeTheLimitCancelsNothing) {
  bool cancelled = false;
  auto started = std::chrono::steady_clock::now();
  int value = withTimeout(30s, [] { return 42; }, [&] { cancelled = true; });
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(cancelled);
  // The 5 s bound sits far below the 30 s limit, so it tolerates a slow machine yet still catches
  // a call that waits for the deadline.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);  // the watchdog did not sleep out its limit
}

TEST(WithTimeout, OwnErrorBeforeTheLimitIsPassedOn) {
  // The explicit `int` selects withTimeout's value-returning branch; a lambda that only throws
  // would deduce void.
  EXPECT_THROW(withTimeout(30s, []() -> int { throw ConnectFailure::rejected(); }, [] {}), ConnectFailure);
}

TEST(WithTimeout, OverrunCancelsAndWaitsForTheOperationToEnd) {
  std::mutex lock;
  std::condition_variable changed;
  bool cancelled = false;
  std::atomic<bool> operationEnded = false;
  auto blockedUntilCancelled = [&] {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return cancelled; });
    std::this_thread::sleep_for(50ms);  // reacting to the cancellation takes a moment
    operationEnded = true;
    throw CancelledError();
  };
  // Runs on the watchdog's thread while the operation waits on the calling one, hence the mutex
  // around `cancelled`.
  auto cancel = [&] {
    std::lock_guard guard(lock);
    cancelled = true;
    changed.notify_all();
  };
  // The operation throws CancelledError, but the limit passed first, so the caller must see
  // TimeoutError in its place.
  EXPECT_THROW(withTimeout(50ms, blockedUntilCancelled, cancel), TimeoutError);
  // Holds only if withTimeout waited out the 50 ms the operation needs after being cancelled.
  EXPECT_TRUE(operationEnded);
}

TEST(WithTimeout, StopRequestCancelsWithTheOperationsOwnError) {
  std::stop_source source;
  std::atomic<bool> cancelled = false;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    source.request_stop();
  });
  auto waitForCancel = [&] {
    while (!cancelled) std::this_thread::sleep_for(1ms);
    throw CancelledError();
  };
  // The stop comes after about 20 ms, long before the 60 s limit, so the watchdog cancels without
  // marking a time-out and CancelledError passes through unchanged.
  EXPECT_THROW(withTimeout(60s, waitForCancel, [&] { cancelled = true; }, source.get_token()), CancelledError);
}

// Carries a description distinct from its plain text, so the table can show which of the two
// userMessage prefers.
class Described : public Error {
 public:
  using Error::Error;
  std::optional<std::string> localizedDescription() const override { return "Described for people."; }
};

TEST(UserMessage, FixedOrder) {
  struct Case {
    // An exception_ptr keeps the dynamic type, letting unrelated error classes share one table.
    std::exception_ptr error;
    std::string expected;
  };
  const Case cases[] = {
      {std::make_exception_ptr(TimeoutError()), "The server took too long to answer."},
      // Every layer's time-out, whatever it says in the log.
      {std::make_exception_ptr(TimeoutError("imap.example.com did not answer in time")),
       "The server took too long to answer."},
      {std::make_exception_ptr(ConnectFailure::unreachable("imap.example.com")), "imap.example.com could not be reached."},
      {std::make_exception_ptr(ConnectFailure::rejected()), "The server rejected the password."},
      {std::make_exception_ptr(ConnectFailure::sendingFailed("SMTP said no.")), "SMTP said no."},
      {std::make_exception_ptr(ConnectFailure::other("")), ""},
      {std::make_exception_ptr(Described("plain text")), "Described for people."},
      {std::make_exception_ptr(Error("plain text")), "plain text"},
      {std::make_exception_ptr(std::runtime_error("runtime")), "runtime"},
  };
  for (const auto& c : cases) EXPECT_EQ(userMessage(c.error), c.expected);
}

TEST(ConnectFailure, EqualityIsCaseAndText) {
  EXPECT_EQ(ConnectFailure::other("x"), ConnectFailure::other("x"));
  // The same text under a different case must not compare equal; the next line varies the text
  // within one case.
  EXPECT_FALSE(ConnectFailure::other("x") == ConnectFailure::sendingFailed("x"));
  EXPECT_FALSE(ConnectFailure::unreachable("a") == ConnectFailure::unreachable("b"));
}

}  // namespace
}  // namespace quillmere
