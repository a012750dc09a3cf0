#pragma once
// What the benchmarks that watch the real executable sync share: how far its
// sync has come, read from its database beside it, whether it has ended, and
// keys sent to its window.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/support/ChildProcess.h"

namespace quillmere::bench {

struct SyncProgress {
  std::int64_t messages = 0;
  std::int64_t bodies = 0;
  bool operator==(const SyncProgress&) const = default;
};

// Messages and bodies stored so far; nothing while the database is not made yet.
inline SyncProgress syncProgressOf(const std::filesystem::path& database) {
  try {
    Store store(Store::ReadOnly{}, database);
    return store.writer().read([](sql::Connection& c) {
      return SyncProgress{c.int64("SELECT count(*) FROM message").value_or(0),
                          c.int64("SELECT count(*) FROM body").value_or(0)};
    });
  } catch (const std::exception&) {
    return {};
  }
}

// The process has ended (a zombie until its owner reaps it).
inline bool processEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

// xdotool on `display`; its output, or nothing when it failed.
inline std::optional<std::string> xdotool(const std::string& display, const std::vector<std::string>& arguments) {
  auto run = testing::runProgram("/usr/bin/xdotool", arguments, {{"DISPLAY", display}}, "");
  if (!run || run->exitStatus != 0) return std::nullopt;
  return run->output;
}

}  // namespace quillmere::bench
