#include "models/base/Background.h"
#include "models/base/BackgroundEnd.h"

#include <condition_variable>
#include <iterator>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>

namespace quillmere::Background {

namespace {

struct Tasks {
  std::mutex lock;
  std::condition_variable idle;
  // State below is protected by lock.
  std::list<std::jthread> running;  // one per task under way
  // The task that finished last: its thread is joined by the next one to
  // finish (or by the end), so that no join ever waits on the main thread.
  std::jthread finished;
  bool ended = false;
};

Tasks& tasks() {
  // Never destroyed: the process may end with tasks under way (the
  // application leaves by std::_Exit), and destroying a running jthread
  // would join it.
  static Tasks* shared = new Tasks;
  return *shared;
}

// Work still under way when main() returns would run on while the exit
// destroys the statics it reads (the store's table lists, for one), so the
// application object's end waits for it first. Work that takes longer than
// this (a server that does not answer) is left to the exit as before.
constexpr std::chrono::seconds kWaitAtApplicationEnd{10};

void waitAtApplicationEnd() { endAndWait(kWaitAtApplicationEnd); }

void finish(std::list<std::jthread>::iterator self) {
  std::jthread previous;
  {
    std::lock_guard guard(tasks().lock);
    previous = std::exchange(tasks().finished, std::move(*self));
    tasks().running.erase(self);
    if (tasks().running.empty()) tasks().idle.notify_all();
  }
  // That thread returned from its work before this one took the lock: the
  // join only waits for it to leave.
  if (previous.joinable()) previous.join();
}

}  // namespace

void start(std::function<void(std::stop_token)> work) {
  static const bool waitsAtEnd = (qAddPostRoutine(waitAtApplicationEnd), true);
  (void)waitsAtEnd;
  std::stop_source stop;
  {
    std::lock_guard guard(tasks().lock);
    auto self = tasks().running.emplace(tasks().running.end());
    // The thread takes the lock to finish, so it finds itself in the list.
    try {
      *self = std::jthread([self, work = std::move(work)](std::stop_token stop) mutable {
        work(std::move(stop));
        work = nullptr;  // what it holds goes before the task counts as done
        finish(self);
      });
    } catch (...) {
      // No thread: an empty entry would count as running for ever.
      tasks().running.erase(self);
      throw;
    }
    if (!tasks().ended) return;
    stop = self->get_stop_source();
  }
  // Outside the lock: the task's stop callbacks run here.
  stop.request_stop();
}

void start(std::function<void()> work) {
  start([work = std::move(work)](std::stop_token) { work(); });
}

int running() {
  std::lock_guard guard(tasks().lock);
  return static_cast<int>(tasks().running.size());
}

bool waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock guard(tasks().lock);
  return tasks().idle.wait_for(guard, limit, [] { return tasks().running.empty(); });
}

bool endAndWait(std::chrono::milliseconds limit) {
  std::vector<std::stop_source> stops;
  {
    std::lock_guard guard(tasks().lock);
    tasks().ended = true;
    for (auto& task : tasks().running) stops.push_back(task.get_stop_source());
  }
  // Outside the lock: stop callbacks (a stream's cancel, say) run on this
  // thread and may start or finish tasks.
  for (auto& stop : stops) stop.request_stop();
  if (!waitUntilIdle(limit)) return false;
  std::jthread last;
  {
    std::lock_guard guard(tasks().lock);
    last = std::move(tasks().finished);
  }
  if (last.joinable()) last.join();
  return true;
}

}  // namespace quillmere::Background
