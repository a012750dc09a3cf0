// The built executable in its windowed mode, offscreen: it keeps running,
// a second launch hands over and exits 0, and a demo runs beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::ChildProcess;
using testing::TempDir;

class AppProcess : public ::testing::Test {
 protected:
  AppProcess() { std::filesystem::create_directories(home_ / "run"); ::chmod((home_ / "run").c_str(), 0700); }

  std::map<std::string, std::string> environment() const {
    return {{"HOME", home_.path().string()},
            {"XDG_RUNTIME_DIR", (home_ / "run").string()},
            {"PATH", "/usr/bin:/bin"},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"QT_QUICK_BACKEND", "software"},
            {"QTWEBENGINE_DISABLE_SANDBOX", "1"}};
  }
  std::filesystem::path socket() const { return home_ / "run/Quillmere/instance"; }

  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 600; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  static bool running(pid_t pid) { return ::kill(pid, 0) == 0; }

  TempDir home_{"quillmere-app-home"};
};

TEST_F(AppProcess, ASecondLaunchHandsOverToTheRunningOneAndExits) {
  ChildProcess first(QUILLMERE_EXECUTABLE, {}, environment());
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket()); })) << "the first launch never listened";

  auto second = testing::runProgram(QUILLMERE_EXECUTABLE, {}, environment(), "");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->exitStatus, 0) << second->errors;
  EXPECT_TRUE(running(first.pid()));

  // A demo neither signals nor replaces the running instance's socket.
  ChildProcess demo(QUILLMERE_EXECUTABLE, {"--demo"}, environment());
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(running(demo.pid()));
  EXPECT_TRUE(running(first.pid()));
}

}  // namespace
}  // namespace quillmere
