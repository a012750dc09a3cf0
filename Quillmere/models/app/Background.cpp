#include "models/app/Background.h"
#include "models/app/BackgroundEnd.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <QCoreApplication>

namespace quillmere::Background {

namespace {
struct Count {
  std::mutex lock;
  std::condition_variable idle;
  int running = 0;  // protected by lock
  std::stop_source end;
};

Count& count() {
  // Never destroyed: detached threads may still finish during exit.
  static Count* shared = new Count;
  return *shared;
}

// Work still under way when main() returns would run on while the exit
// destroys the statics it reads (the store's table lists, for one), so the
// application object's end waits for it first. Work that takes longer than
// this (a server that does not answer) is left to the exit as before.
constexpr std::chrono::seconds kWaitAtApplicationEnd{10};

void waitAtApplicationEnd() { endAndWait(kWaitAtApplicationEnd); }
}  // namespace

void detach(std::function<void()> work) {
  static const bool waitsAtEnd = (qAddPostRoutine(waitAtApplicationEnd), true);
  (void)waitsAtEnd;
  {
    std::lock_guard guard(count().lock);
    ++count().running;
  }
  std::thread([work = std::move(work)]() mutable {
    work();
    work = nullptr;  // what it holds goes before the thread counts as done
    std::lock_guard guard(count().lock);
    if (--count().running == 0) count().idle.notify_all();
  }).detach();
}

int running() {
  std::lock_guard guard(count().lock);
  return count().running;
}

bool waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock guard(count().lock);
  return count().idle.wait_for(guard, limit, [] { return count().running == 0; });
}

std::stop_token endToken() { return count().end.get_token(); }

bool endAndWait(std::chrono::milliseconds limit) {
  count().end.request_stop();
  return waitUntilIdle(limit);
}

}  // namespace quillmere::Background
