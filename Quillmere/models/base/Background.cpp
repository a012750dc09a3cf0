#include "models/base/Background.h"
#include "models/base/BackgroundEnd.h"

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <deque>
#include <iterator>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>

namespace quillmere::Background {

namespace {

// A thread that has run a task waits this long for the next one before it
// ends: the models start a few tasks at every action (counts, the brief),
// and a thread made for each would cost the main thread its making and,
// most often, the processor it runs on.
constexpr std::chrono::seconds kIdleThreadLifetime{20};

struct Task {
  std::function<void(std::stop_token)> work;
  std::list<std::stop_source>::iterator stop;  // in Tasks::underWay
};

struct Tasks {
  std::mutex lock;
  std::condition_variable idle;      // no task under way and, once ended, no thread
  std::condition_variable queueing;  // a task queued, or the end
  // State below is protected by lock.
  std::list<std::stop_source> underWay;  // one per task queued or running
  std::deque<Task> queued;
  std::list<std::jthread> threads;
  int waiting = 0;  // threads waiting for a task
  // The thread that ended last: joined by the next one to end (or by the
  // end), so that no join ever waits on the main thread.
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

// Background work yields to the interface: a task woken or made while the
// main thread draws waits for a free processor or the next tick instead of
// taking the main thread's own. Its share of the processor stays the same.
// Only a hint: where the system refuses it, the task runs as before.
void yieldToTheInterface() {
  sched_param parameters{};
  parameters.sched_priority = 0;
  (void)pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameters);
}

void leave(std::list<std::jthread>::iterator self) {
  std::jthread previous;
  {
    std::lock_guard guard(tasks().lock);
    previous = std::exchange(tasks().finished, std::move(*self));
    tasks().threads.erase(self);
    if (tasks().ended && tasks().threads.empty()) tasks().idle.notify_all();
  }
  // That thread left its loop before this one took the lock: the join only
  // waits for it to return.
  if (previous.joinable()) previous.join();
}

// A background thread: runs queued tasks until none comes for a while or
// the application ends.
void serve(std::list<std::jthread>::iterator self) {
  yieldToTheInterface();
  std::unique_lock guard(tasks().lock);
  for (;;) {
    ++tasks().waiting;
    const bool given = tasks().queueing.wait_for(guard, kIdleThreadLifetime,
                                                 [] { return !tasks().queued.empty() || tasks().ended; });
    --tasks().waiting;
    if (!given || tasks().queued.empty()) break;
    Task task = std::move(tasks().queued.front());
    tasks().queued.pop_front();
    const std::stop_token stop = task.stop->get_token();
    guard.unlock();
    task.work(stop);
    task.work = nullptr;  // what it holds goes before the task counts as done
    guard.lock();
    tasks().underWay.erase(task.stop);
    if (tasks().underWay.empty()) tasks().idle.notify_all();
  }
  guard.unlock();
  leave(self);
}

}  // namespace

void start(std::function<void(std::stop_token)> work) {
  static const bool waitsAtEnd = (qAddPostRoutine(waitAtApplicationEnd), true);
  (void)waitsAtEnd;
  std::stop_source stop(std::nostopstate);  // a task's own once the application has ended
  {
    std::lock_guard guard(tasks().lock);
    auto task = tasks().underWay.emplace(tasks().underWay.end());
    if (tasks().ended) stop = *task;
    tasks().queued.push_back(Task{std::move(work), task});
    // Each waiting thread takes one queued task; a task beyond them gets a
    // thread of its own, so that no task waits for another.
    if (static_cast<int>(tasks().queued.size()) <= tasks().waiting) {
      tasks().queueing.notify_one();
    } else {
      auto self = tasks().threads.emplace(tasks().threads.end());
      // The thread takes the lock to leave, so it finds itself in the list.
      try {
        *self = std::jthread([self] { serve(self); });
      } catch (...) {
        // No thread: a queued task would count as running for ever.
        tasks().threads.erase(self);
        tasks().queued.pop_back();
        tasks().underWay.erase(task);
        throw;
      }
    }
  }
  // Outside the lock: the task's stop callbacks run here.
  if (stop.stop_possible()) stop.request_stop();
}

void start(std::function<void()> work) {
  start([work = std::move(work)](std::stop_token) { work(); });
}

int running() {
  std::lock_guard guard(tasks().lock);
  return static_cast<int>(tasks().underWay.size());
}

bool waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock guard(tasks().lock);
  return tasks().idle.wait_for(guard, limit, [] { return tasks().underWay.empty(); });
}

bool endAndWait(std::chrono::milliseconds limit) {
  std::vector<std::stop_source> stops;
  {
    std::lock_guard guard(tasks().lock);
    tasks().ended = true;
    stops.assign(tasks().underWay.begin(), tasks().underWay.end());
    tasks().queueing.notify_all();  // threads waiting for a task leave
  }
  // Outside the lock: stop callbacks (a stream's cancel, say) run on this
  // thread and may start or finish tasks.
  for (auto& stop : stops) stop.request_stop();
  std::jthread last;
  {
    std::unique_lock guard(tasks().lock);
    if (!tasks().idle.wait_for(guard, limit, [] { return tasks().underWay.empty() && tasks().threads.empty(); }))
      return false;
    last = std::move(tasks().finished);
  }
  if (last.joinable()) last.join();
  return true;
}

}  // namespace quillmere::Background
