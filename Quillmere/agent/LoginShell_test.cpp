#include "agent/LoginShell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// Runs each task on a thread of its own that the test can stop and join.
class Tasks {
 public:
  agent::Executor executor() {
    return [this](std::function<void(std::stop_token)> work) { threads_.emplace_back(std::move(work)); };
  }
  void stopAndJoin() { threads_.clear(); }  // a jthread asks its stop, then joins

 private:
  std::vector<std::jthread> threads_;
};

TEST(LoginShell, ReportsWhetherTheCommandExitedWithZero) {
  struct Case {
    const char* command;
    bool succeeded;
  };
  for (const Case& test : {Case{"exit 0", true}, Case{"exit 3", false}, Case{"kill -9 $$", false}}) {
    SCOPED_TRACE(test.command);
    Tasks tasks;
    std::promise<bool> result;
    agent::runInShell("/bin/sh", test.command, tasks.executor(), [&](bool succeeded) { result.set_value(succeeded); });
    auto future = result.get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(future.get(), test.succeeded);
  }
}

TEST(LoginShell, AShellThatCannotStartFailsAtOnce) {
  Tasks tasks;
  std::optional<bool> result;
  agent::runInShell("/nonexistent/shell", "exit 0", tasks.executor(), [&](bool succeeded) { result = succeeded; });
  EXPECT_EQ(result, false);
}

// The program's end asks the wait to stop: it returns without waiting for
// the child, and nobody is told anything.
TEST(LoginShell, TheWaitEndsWhenItsStopIsAsked) {
  Tasks tasks;
  bool told = false;
  agent::runInShell("/bin/sh", "sleep 30", tasks.executor(), [&](bool) { told = true; });
  tasks.stopAndJoin();  // with the child still asleep: returns only once the wait did
  EXPECT_FALSE(told);
}

}  // namespace
}  // namespace quillmere
