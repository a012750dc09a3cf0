#pragma once
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

#include "model/Date.h"
#include "model/Error.h"

namespace quillmere {

// Runs `operation` on the calling thread while a watchdog sleeps for the
// limit. When the limit passes first, the watchdog calls `cancel` (which
// must make the blocked operation return, e.g. ImapClient::cancel) and the
// call throws TimeoutError (model/Error.h) once the operation has ended. Otherwise the
// operation's result or error is passed on and the watchdog is stopped.
// A stop requested on `stop` cancels the operation the same way; the
// operation's own error is then thrown.
template <class Operation>
auto withTimeout(Duration limit, Operation&& operation, const std::function<void()>& cancel,
                 std::stop_token stop = {}) -> std::invoke_result_t<Operation&> {
  std::mutex lock;
  std::condition_variable_any changed;
  bool finished = false;
  bool timedOut = false;
  std::jthread watchdog([&](std::stop_token) {
    std::unique_lock guard(lock);
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool ended = changed.wait_until(guard, stop, deadline, [&] { return finished; });
    if (ended) return;
    if (!stop.stop_requested()) timedOut = true;
    guard.unlock();
    if (cancel) cancel();
  });
  auto settle = [&] {
    {
      std::lock_guard guard(lock);
      finished = true;
    }
    changed.notify_all();
    watchdog.join();
  };
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Operation&>>) {
      operation();
      settle();
    } else {
      auto result = operation();
      settle();
      return result;
    }
  } catch (...) {
    settle();
    if (timedOut) throw TimeoutError();
    throw;
  }
}

}  // namespace quillmere
