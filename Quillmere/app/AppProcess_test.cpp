// The built executable in its windowed mode, offscreen: it keeps running,
// a second launch hands over and exits 0, a demo runs beside it and leaves
// the user's files as they were, and its windows start without a QML error
// or warning.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QStringList>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QmlWarnings.h"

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

// Every file under the folder with its contents.
std::map<std::string, std::string> filesUnder(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const auto name = entry.path().lexically_relative(folder).string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[name] = bytes.str();
    }
  }
  return files;
}

TEST_F(AppProcess, ADemoLeavesTheUsersFilesAsTheyWere) {
  std::filesystem::create_directories(home_ / ".config/Quillmere");
  std::ofstream(home_ / ".config/Quillmere/settings.json") << R"({"appearance": "light"})";
  const auto before = filesUnder(home_.path());

  auto environment = this->environment();
  environment["QUILLMERE_REPORT_FIRST_FRAME"] = "1";
  // The demo's own folders go here, and the session's runtime files (the
  // desktop's settings daemon keeps some there), which are no user's files.
  TempDir temporary("quillmere-app-tmp");
  environment["TMPDIR"] = temporary.path().string();
  std::filesystem::create_directories(temporary / "run");
  ::chmod((temporary / "run").c_str(), 0700);
  environment["XDG_RUNTIME_DIR"] = (temporary / "run").string();
  {
    ChildProcess demo(QUILLMERE_EXECUTABLE, {"--demo"}, environment);
    ASSERT_EQ(demo.readLine(std::chrono::seconds(30)), "first frame");
    // Settings go out on a thread of their own, soon after they are set.
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  EXPECT_EQ(filesUnder(home_.path()), before);
}

// The first run (no account yet) and the demo's mailbox, each given time to
// draw its window and fill its list.
TEST_F(AppProcess, StartsWithoutQmlProblems) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--demo"}}) {
    SCOPED_TRACE(arguments.empty() ? "first run" : "demo");
    ChildProcess app(QUILLMERE_EXECUTABLE, arguments, environment());
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_TRUE(running(app.pid()));
    // A new user has no message to show it in.
    if (arguments.empty()) {
      EXPECT_FALSE(testing::mapsFile(app.pid(), "libQt6WebEngineCore"));
    }
    ::kill(app.pid(), SIGTERM);
    auto finished = app.finish();
    ASSERT_TRUE(finished);
    for (const QString& line : QString::fromStdString(finished->errors).split(QLatin1Char('\n')))
      EXPECT_FALSE(testing::isQmlProblemLine(line)) << line.toStdString();
  }
}

// The desktop's calendar and address book libraries, which only an item
// for the calendar or a sender's picture needs, and the HTTP library with
// the twenty it brings, which only a transfer needs (a sign-in, discovery,
// a model's download), are not among what a start loads: the welcome page,
// which has none of these, never maps them.
TEST_F(AppProcess, WhatOnlySomeFeaturesUseWaitsUntilAsked) {
  auto environment = this->environment();
  environment["QUILLMERE_REPORT_FIRST_FRAME"] = "1";
  ChildProcess app(QUILLMERE_EXECUTABLE, {}, environment);
  ASSERT_EQ(app.readLine(std::chrono::seconds(30)), "first frame");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(running(app.pid()));
  for (const char* library : {"libquillmere-evolution", "libebook", "libecal", "libedataserver", "libcurl"}) {
    EXPECT_FALSE(testing::mapsFile(app.pid(), library)) << library;
  }
}

// The web engine (Qt's libraries and our module) is mapped only when the
// warm-up asks for it, once the first frame is up, and it comes without a
// complaint about how the application was set up for it.
TEST_F(AppProcess, TheWebEngineComesAfterTheFirstFrame) {
  auto environment = this->environment();
  environment["QUILLMERE_REPORT_FIRST_FRAME"] = "1";
  ChildProcess app(QUILLMERE_EXECUTABLE, {"--demo"}, environment);
  ASSERT_EQ(app.readLine(std::chrono::seconds(30)), "first frame");
  EXPECT_FALSE(testing::mapsFile(app.pid(), "libQt6WebEngineCore"));
  EXPECT_FALSE(testing::mapsFile(app.pid(), "libquillmere-web"));
  ASSERT_TRUE(waitFor([&] { return testing::mapsFile(app.pid(), "libquillmere-web"); })) << "the warm-up never loaded the engine";
  // The loader maps our module before the libraries it needs, so Qt's may
  // follow a moment later.
  EXPECT_TRUE(waitFor([&] { return testing::mapsFile(app.pid(), "libQt6WebEngineCore"); }));
  // The spare views start their renderers on our blank page.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(running(app.pid()));
  ::kill(app.pid(), SIGTERM);
  auto finished = app.finish();
  ASSERT_TRUE(finished);
  // Qt's complaints about an engine loaded late (or a scheme registered
  // late), and our own about the module.
  for (const QString& line : QString::fromStdString(finished->errors).split(QLatin1Char('\n'))) {
    EXPECT_FALSE(line.contains(QLatin1String("initialized from a plugin")) || line.contains(QLatin1String("Too late")) ||
                 line.contains(QLatin1String("quillmere[web]")) || testing::isQmlProblemLine(line))
        << line.toStdString();
  }
}

// With a umask that lets others read, the folders the application makes
// under the cache, data and config homes (the cache home itself included,
// which it makes in a new home) are the user's alone, Qt's compiled QML
// among them.
TEST_F(AppProcess, TheFoldersItMakesAreTheUsersAlone) {
  std::optional<ChildProcess> app;
  {
    testing::ScopedUmask looseUmask(022);
    app.emplace(QUILLMERE_EXECUTABLE, std::vector<std::string>{}, environment());
  }
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket()); })) << "the application never listened";
  const auto cache = home_ / ".cache";
  for (const auto& folder : {cache, cache / "Quillmere", cache / "Quillmere" / "qmlcache",
                             home_ / ".local/share/Quillmere", home_ / ".config/Quillmere"}) {
    // The settings folder is made with the window, after the socket.
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(folder); })) << folder << " was never made";
    EXPECT_EQ(testing::fileMode(folder), 0700) << folder;
  }
  EXPECT_TRUE(running(app->pid()));
}

// A profile an earlier build made under a loose umask: the application
// makes what it owns the user's alone when it starts, old files included.
TEST_F(AppProcess, AnEarlierProfileBecomesTheUsersAlone) {
  const auto cache = home_ / ".cache/Quillmere";
  std::vector<std::filesystem::path> folders = {cache, cache / "Avatars-v2", home_ / ".config/Quillmere",
                                                home_ / ".local/share/Quillmere"};
  std::vector<std::filesystem::path> files = {home_ / ".config/Quillmere/settings.json",
                                              home_ / ".local/share/Quillmere/assistant-chats.json"};
  for (const auto& folder : folders) std::filesystem::create_directories(folder);
  std::ofstream(files[0]) << R"({"appearance": "light"})";
  std::ofstream(files[1]) << "[]";
  for (int marker = 0; marker < 16; ++marker) {
    files.push_back(cache / "Avatars-v2" / ("person-" + std::to_string(marker) + "@example.com.none"));
    std::ofstream(files.back()) << "";
  }
  for (const auto& folder : folders) std::filesystem::permissions(folder, std::filesystem::perms(0755));
  for (const auto& file : files) std::filesystem::permissions(file, std::filesystem::perms(0644));

  ChildProcess app(QUILLMERE_EXECUTABLE, {}, environment());
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket()); })) << "the application never listened";
  EXPECT_TRUE(waitFor([&] { return testing::fileMode(files.back()) == 0600; }));
  for (const auto& folder : folders) EXPECT_EQ(testing::fileMode(folder), 0700) << folder;
  for (const auto& file : files) EXPECT_EQ(testing::fileMode(file), 0600) << file;
  EXPECT_TRUE(running(app.pid()));
}

// A write killed before its rename leaves a whole copy of a settings file
// beside it; the next start removes those nothing has touched for a minute,
// of its own settings and of the agents', and leaves one still being written.
TEST_F(AppProcess, TheNextStartRemovesTheCopiesOfSettingsWritesThatWereKilled) {
  const auto settings = home_ / ".config/Quillmere";
  const auto gemini = home_ / ".gemini";
  std::filesystem::create_directories(settings);
  std::filesystem::create_directories(gemini);
  const std::vector<std::filesystem::path> stale = {settings / ".settings.json.Ab12Cd", gemini / ".settings.json.x9Y8z7"};
  const std::vector<std::filesystem::path> kept = {
      settings / ".settings.json.Fresh1",  // written a moment ago
      settings / ".settings.json.Held22",  // a writer still holds it
      settings / ".settings.json.notOurs", // not a temporary's name
  };
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const auto& file : stale) {
    std::ofstream(file) << R"({"agentSetUp.claudeCode": true})";
    std::filesystem::last_write_time(file, longAgo);
  }
  for (const auto& file : kept) std::ofstream(file) << "{}";
  std::filesystem::last_write_time(kept[1], longAgo);
  std::filesystem::last_write_time(kept[2], longAgo);
  const int held = ::open(kept[1].c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  ChildProcess app(QUILLMERE_EXECUTABLE, {}, environment());
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket()); })) << "the application never listened";
  for (const auto& file : stale) EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(file); })) << file;
  for (const auto& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  ::close(held);
}

// A demo ended by a signal cannot remove its folder; the next start does,
// and leaves a demo that is still running alone.
TEST_F(AppProcess, TheNextStartRemovesTheFolderOfADemoEndedBySignal) {
  auto environment = this->environment();
  environment["QUILLMERE_REPORT_FIRST_FRAME"] = "1";
  TempDir temporary("quillmere-app-tmp");
  environment["TMPDIR"] = temporary.path().string();
  auto demoFolders = [&] {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
      if (entry.path().filename().string().rfind("quillmere-demo-", 0) == 0) found.push_back(entry.path());
    }
    return found;
  };
  {
    ChildProcess ended(QUILLMERE_EXECUTABLE, {"--demo"}, environment);
    ASSERT_EQ(ended.readLine(std::chrono::seconds(30)), "first frame");
    ::kill(ended.pid(), SIGTERM);
    ASSERT_TRUE(ended.finish());
  }
  const auto left = demoFolders();
  ASSERT_EQ(left.size(), 1u);

  ChildProcess live(QUILLMERE_EXECUTABLE, {"--demo"}, environment);
  ASSERT_EQ(live.readLine(std::chrono::seconds(30)), "first frame");
  EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(left[0]); })) << left[0];
  ChildProcess app(QUILLMERE_EXECUTABLE, {}, environment);
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket()); })) << "the application never listened";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(demoFolders().size(), 1u) << "the running demo's folder stays";
}

}  // namespace
}  // namespace quillmere
