#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace quillmere::Background {

// Blocking work of the models (engine operations, stream readers) runs on
// threads of its own, so that the main thread never waits for one. Each is a
// std::jthread held here until its work returns, and its stop token is asked
// when the application ends; the main thread never joins one.

// Runs work on a thread of its own. `work` may take the thread's stop token,
// asked when the application ends: work that may be left undone (it is taken
// up at the next start) checks it between steps and returns early. Work that
// takes none must end by itself within its own limits. The end of the
// application object waits for the work (for up to ten seconds), so that it
// never runs while the process destroys its statics. Any thread.
void start(std::function<void(std::stop_token)> work);
void start(std::function<void()> work);
// Tasks started by start() that have not returned yet. Any thread.
int running();
// Waits until none runs or the limit passes; true when none runs. Any thread.
bool waitUntilIdle(std::chrono::milliseconds limit);

// Runs `work(stop)` off the main thread, then `done(result)` (or `done()`
// for work without a result) on the main thread by a queued call, unless
// `receiver` is gone by then. `stop` is the task's token, asked when the
// application ends: long work checks it between steps and returns what it
// has. `work` must not throw. Main thread; needs a QCoreApplication.
template <class Work, class Done>
void run(QObject* receiver, Work work, Done done) {
  static_assert(std::is_invocable_v<Work&, std::stop_token>, "work takes its task's stop token");
  QPointer<QObject> guard(receiver);
  start([guard, work = std::move(work), done = std::move(done)](std::stop_token stop) mutable {
    auto deliver = [&](std::function<void()> onMain) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [guard, onMain = std::move(onMain)] {
            if (guard) onMain();
          },
          Qt::QueuedConnection);
    };
    if constexpr (std::is_void_v<std::invoke_result_t<Work&, std::stop_token>>) {
      work(stop);
      deliver([done = std::move(done)]() mutable { done(); });
    } else {
      auto result = std::make_shared<std::invoke_result_t<Work&, std::stop_token>>(work(stop));
      deliver([done = std::move(done), result]() mutable { done(std::move(*result)); });
    }
  });
}

}  // namespace quillmere::Background
