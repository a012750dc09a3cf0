// Process start to the main window's first painted frame, offscreen, over a
// 100,000-message mail file: the executable is started as a user starts it
// (no demo), with private folders, and reports the frame on standard output
// when QUILLMERE_REPORT_FIRST_FRAME is set. The first start meets cold
// caches (and runs the mail file's migrations); the rest are warm. Then the
// very first start of a new user, in an empty home each time: no accounts,
// so the first frame is the setup wizard's welcome page.
// Usage: bench_WindowStart [HOME]: with a folder, the mail file is kept
// there and reused by later runs.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kStarts = 12;

double milliseconds(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Starts the executable and waits for its first painted frame; none when it
// reported something else or nothing within a minute.
std::optional<double> timeToFirstFrame(const std::map<std::string, std::string>& environment) {
  auto launched = Steady::now();
  testing::ChildProcess app(QUILLMERE_EXECUTABLE, {}, environment);
  auto line = app.readLine(std::chrono::seconds(60));
  double took = milliseconds(launched);
  if (!line || *line != "first frame") {
    auto finished = app.finish(std::chrono::seconds(1));
    std::fprintf(stderr, "no first frame: %s\n", finished ? finished->errors.c_str() : "");
    return std::nullopt;
  }
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  testing::TempDir temporary("quillmere-bench-start");
  std::filesystem::path home = argc > 1 ? std::filesystem::path(argv[1]) : temporary.path();
  auto start = Steady::now();
  bench::populateAppDatabase(home / ".local/share/Quillmere/mail.sqlite");
  std::printf("mail file ready in %.1f s\n", milliseconds(start) / 1000);
  auto runtime = temporary / "runtime";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);

  std::map<std::string, std::string> environment = {
      {"HOME", home.string()},
      {"XDG_RUNTIME_DIR", runtime.string()},
      {"PATH", "/usr/bin:/bin"},
      {"LANG", "en_US.UTF-8"},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
      {"QUILLMERE_REPORT_FIRST_FRAME", "1"},
  };
  std::vector<double> warm;
  double cold = 0;
  for (int i = 0; i < kStarts; ++i) {
    auto took = timeToFirstFrame(environment);
    if (!took) return 1;
    if (i == 0) {
      cold = *took;
    } else {
      warm.push_back(*took);
    }
  }
  std::sort(warm.begin(), warm.end());
  std::printf("start to first painted frame, 100,000 messages: first %.0f ms   then p50 %.0f ms   max %.0f ms   (%zu runs)\n",
              cold, warm[warm.size() / 2], warm.back(), warm.size());

  std::vector<double> firstRuns;
  for (int i = 0; i < kStarts; ++i) {
    auto empty = temporary / ("new-user-" + std::to_string(i));
    std::filesystem::create_directories(empty);
    auto newUser = environment;
    newUser["HOME"] = empty.string();
    auto took = timeToFirstFrame(newUser);
    if (!took) return 1;
    firstRuns.push_back(*took);
  }
  std::sort(firstRuns.begin(), firstRuns.end());
  std::printf("first start without accounts to the welcome page's first painted frame: p50 %.0f ms   max %.0f ms   "
              "(%zu runs, an empty home each; goal under 500 ms)\n",
              firstRuns[firstRuns.size() / 2], firstRuns.back(), firstRuns.size());
  return 0;
}
