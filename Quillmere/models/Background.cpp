#include "models/Background.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillmere::Background {

namespace {
struct Count {
  std::mutex lock;
  std::condition_variable idle;
  int running = 0;  // protected by lock
};

Count& count() {
  // Never destroyed: detached threads may still finish during exit.
  static Count* shared = new Count;
  return *shared;
}
}  // namespace

void detach(std::function<void()> work) {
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

}  // namespace quillmere::Background
