#pragma once
// What the benchmarks that start the real executable in a window share: an
// X server of their own (Xvfb, 1600 by 1000) and the environment a start
// over a private home gets.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/KeyringSession.h"

namespace quillmere::bench {

// The executable these benchmarks start: the one built beside them, or
// another build's named by $QUILLMERE_BENCH_EXECUTABLE, to set a change
// beside what came before it in the same rounds.
inline std::string benchedExecutable(const char* built) {
  const char* other = std::getenv("QUILLMERE_BENCH_EXECUTABLE");
  return other && *other ? other : built;
}

// An earlier build's executable named by $QUILLMERE_BENCH_BEFORE, started in
// the same rounds as the benched one, so before and after meet the same load.
inline std::optional<std::string> beforeExecutable() {
  const char* before = std::getenv("QUILLMERE_BENCH_BEFORE");
  if (!before || !*before) return std::nullopt;
  return std::string(before);
}

// Xvfb on a display number of its own choosing, which it writes once ready;
// stopped with this object. It never resets: a server resetting after its
// last client leaves refuses the next round's start for that moment.
class XvfbDisplay {
 public:
  XvfbDisplay()
      : xvfb_("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"},
              {{"PATH", "/usr/bin:/bin"}}) {
    if (auto number = xvfb_.readLine(std::chrono::seconds(30))) name_ = ":" + *number;
  }

  // ":N", or absent when the server did not start.
  const std::optional<std::string>& name() const { return name_; }

 private:
  testing::ChildProcess xvfb_;
  std::optional<std::string> name_;
};

// The environment of the executable started over `home` on `display`, with
// the shared keyring session's bus, reporting its first frames. The runtime
// folder is made under `folder`.
inline std::map<std::string, std::string> appWindowEnvironment(const std::filesystem::path& folder,
                                                               const std::filesystem::path& home,
                                                               const std::string& display) {
  const auto runtime = folder / "runtime";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  return {
      {"HOME", home.string()},
      {"XDG_RUNTIME_DIR", runtime.string()},
      {"PATH", "/usr/bin:/bin"},
      {"LANG", "en_US.UTF-8"},
      {"DISPLAY", display},
      {"DBUS_SESSION_BUS_ADDRESS", testing::KeyringSession::shared().busAddress()},
      {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
      {"QUILLMERE_REPORT_FIRST_FRAME", "1"},
  };
}

}  // namespace quillmere::bench
