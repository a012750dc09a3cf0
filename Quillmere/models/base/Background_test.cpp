#include "models/base/Background.h"
#include "models/base/BackgroundEnd.h"
#include "models/base/BackgroundLane.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "models/base/StreamBridge.h"
#include "models/setup/MicrosoftSignIn.h"
#include "models/setup/SetupFlow.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

using Starter = std::function<void(std::function<void()> work)>;

// Everything that leaves work running behind the caller's back: Background
// itself and the models' standard environments.
std::vector<std::pair<std::string, Starter>> starters() {
  return {{"Background::start", [](std::function<void()> work) { Background::start(std::move(work)); }},
          {"the setup flow's", SetupFlow::Environment::standard().background},
          {"the Microsoft sign-in's", MicrosoftSignIn::Environment::standard().background}};
}

// Runs the current test again in a fresh process with `variables` set and
// `fileVariable` naming a file for it to write; returns what the file holds
// once that process (and its application object) ended.
std::string inFreshProcess(const char* fileVariable, const std::vector<std::pair<const char*, QString>>& variables = {}) {
  testing::TempDir dir;
  const auto file = dir / "written";
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(fileVariable, QString::fromStdString(file.string()));
  for (const auto& [name, value] : variables) environment.insert(name, value);
  process.setProcessEnvironment(environment);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
  EXPECT_TRUE(process.waitForFinished(60'000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
  std::ifstream written(file);
  std::string contents;
  written >> contents;
  return contents;
}

// The end of a process: this test runs again in a fresh process, which
// leaves slow work behind and returns, so that main() ends its application
// object with the work still under way. The work writes the file it is given.
TEST(Background, WorkUnderWayWhenTheApplicationEndsRunsToItsEnd) {
  constexpr const char* kFileVariable = "QUILLMERE_TEST_BACKGROUND_FILE";
  constexpr const char* kStarterVariable = "QUILLMERE_TEST_BACKGROUND_STARTER";
  if (const char* file = std::getenv(kFileVariable)) {  // the fresh process
    starters().at(std::stoul(std::getenv(kStarterVariable))).second([path = std::string(file)] {
      std::this_thread::sleep_for(300ms);
      std::ofstream(path) << "done";
    });
    return;
  }
  const auto all = starters();
  for (size_t index = 0; index < all.size(); ++index) {
    SCOPED_TRACE(all[index].first);
    EXPECT_EQ(inFreshProcess(kFileVariable, {{kStarterVariable, QString::number(index)}}), "done");
  }
}

// Work that may be left undone stops when the application ends instead of
// holding the end up: the fresh process leaves work behind that runs until
// asked to stop (or for half a minute), and ends well before that.
TEST(Background, WorkThatMayStopStopsWhenTheApplicationEnds) {
  constexpr const char* kFileVariable = "QUILLMERE_TEST_BACKGROUND_STOP_FILE";
  if (const char* file = std::getenv(kFileVariable)) {  // the fresh process
    Background::start([path = std::string(file)](std::stop_token stop) {
      const auto until = std::chrono::steady_clock::now() + 30s;
      while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
      std::ofstream(path) << (stop.stop_requested() ? "stopped" : "ran-out");
    });
    return;
  }
  EXPECT_EQ(inFreshProcess(kFileVariable), "stopped");
}

// A stream still followed when the application ends is cancelled, so that
// its reader returns instead of holding the end up until the wait gives up.
TEST(Background, AStreamStillFollowedWhenTheApplicationEndsIsCancelled) {
  constexpr const char* kFileVariable = "QUILLMERE_TEST_BACKGROUND_STREAM_FILE";
  if (const char* file = std::getenv(kFileVariable)) {  // the fresh process
    auto [stream, producer] = Stream<int>::make();
    producer.onCancel([path = std::string(file)] { std::ofstream(path) << "cancelled"; });
    // Never destroyed, so that nothing but the end cancels the stream.
    static auto* receiver = new QObject;
    static auto* bridge = new StreamBridge<int>;
    bridge->follow(receiver, std::move(stream), [](int) {});
    return;
  }
  EXPECT_EQ(inFreshProcess(kFileVariable), "cancelled");
}

// Every task starts at once, however many are under way (each here waits
// for all the others), on a thread that yields to the interface; a task
// that comes after them runs on one of their threads instead of a new one.
TEST(Background, TasksRunAtOnceOnKeptThreadsThatYieldToTheInterface) {
  constexpr int kTasks = 12;
  std::mutex lock;
  std::condition_variable changed;
  int arrived = 0;
  std::vector<std::thread::id> threads;
  std::vector<int> policies;
  for (int i = 0; i < kTasks; ++i) {
    Background::start([&] {
      std::unique_lock guard(lock);
      threads.push_back(std::this_thread::get_id());
      policies.push_back(sched_getscheduler(0));
      ++arrived;
      changed.notify_all();
      changed.wait_for(guard, 10s, [&] { return arrived == kTasks; });
    });
  }
  ASSERT_TRUE(Background::waitUntilIdle(20s));
  ASSERT_EQ(arrived, kTasks) << "a task waited for another to end";
  EXPECT_EQ(std::count(policies.begin(), policies.end(), SCHED_BATCH), kTasks);

  std::promise<std::thread::id> next;
  Background::start([&] { next.set_value(std::this_thread::get_id()); });
  const auto ranOn = next.get_future().get();
  EXPECT_NE(std::find(threads.begin(), threads.end(), ranOn), threads.end());
  EXPECT_TRUE(Background::waitUntilIdle(5s));
}

// A lane runs its work at most `width` at a time and every piece once; going
// away, it waits for the work under way and drops what is still queued.
TEST(BackgroundLane, RunsAtMostItsWidthAtOnceAndDropsWhatIsQueuedWhenItGoes) {
  std::atomic<int> running = 0, most = 0;
  std::mutex lock;
  std::vector<int> ran;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  {
    Background::Lane lane(2);
    for (int i = 0; i < 6; ++i) {
      lane.post([&, i, gate](std::stop_token) {
        const int now = ++running;
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        gate.wait();
        --running;
        std::lock_guard guard(lock);
        ran.push_back(i);
      });
    }
    for (int wait = 0; running < 2 && wait < 1000; ++wait) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(20ms);  // a third would have started by now
    EXPECT_EQ(running, 2);
    release.set_value();
    ASSERT_TRUE(lane.waitUntilIdle(10s));
  }
  EXPECT_EQ(most, 2);
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));

  std::atomic<int> started = 0;
  std::promise<void> hold;
  std::shared_future<void> held = hold.get_future().share();
  auto lane = std::make_unique<Background::Lane>(1);
  lane->post([&, held](std::stop_token) {
    ++started;
    held.wait();
  });
  lane->post([&](std::stop_token) { ++started; });
  for (int wait = 0; started < 1 && wait < 1000; ++wait) std::this_thread::sleep_for(5ms);
  std::thread releaser([&] {
    std::this_thread::sleep_for(50ms);
    hold.set_value();
  });
  lane.reset();  // waits for the first; the second never starts
  releaser.join();
  EXPECT_EQ(started, 1);
}

}  // namespace
}  // namespace quillmere
