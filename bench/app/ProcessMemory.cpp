// The application's memory, in real windows on an X server of our own
// (Xvfb): the resident set of the real executable's own process
//   - 3 s after a new user's start (an empty profile: the welcome page),
//     goal under 200 MB;
//   - 3 s after a start over a mail file of 100,000 messages, once its list
//     shows rows;
//   - then after opening 50 conversations one after another (a click on the
//     first row, then the Down key), goal under 300 MB;
// and, apart from it, the web engine's processes (its children) at each
// point: how many, their resident sets summed and their proportional share
// (a page shared by several is counted once). Rounds interleave the two
// starts; the load average is printed beside each round.
// Usage: bench_ProcessMemory [ROUNDS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "bench/AppWindowLaunch.h"
#include "bench/BenchTiming.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

constexpr double kEmptyProfileGoalMB = 200;
constexpr double kOpenedGoalMB = 300;
constexpr int kConversations = 50;
constexpr auto kSettle = 3s;

// A field of /proc/PID/status or smaps_rollup, in kB ("VmRSS:", "Pss:");
// 0 when the process is gone.
double kilobytes(const std::filesystem::path& file, const std::string& field) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + field.size(), nullptr);
  return 0;
}

double residentMB(pid_t pid) { return kilobytes("/proc/" + std::to_string(pid) + "/status", "VmRSS:") / 1024; }
double proportionalMB(pid_t pid) { return kilobytes("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss:") / 1024; }

pid_t parentOf(pid_t pid) {
  return static_cast<pid_t>(kilobytes("/proc/" + std::to_string(pid) + "/status", "PPid:"));
}

// Every process descended from `root` (the web engine's zygotes, renderers
// and helpers of the application).
std::vector<pid_t> descendantsOf(pid_t root) {
  std::map<pid_t, pid_t> parents;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    parents[pid] = parentOf(pid);
  }
  std::vector<pid_t> found;
  for (const auto& [pid, parent] : parents)
    for (pid_t at = parent; at > 1; at = parents.count(at) ? parents[at] : 0)
      if (at == root) {
        found.push_back(pid);
        break;
      }
  return found;
}

struct Memory {
  double main = 0;         // MB resident in the application's own process
  int helpers = 0;         // the web engine's processes
  double helpersRss = 0;   // MB, their resident sets summed
  double helpersPss = 0;   // MB, their proportional shares summed
};

Memory memoryOf(pid_t pid) {
  Memory memory{residentMB(pid)};
  for (pid_t child : descendantsOf(pid)) {
    ++memory.helpers;
    memory.helpersRss += residentMB(child);
    memory.helpersPss += proportionalMB(child);
  }
  return memory;
}

std::string describe(const Memory& memory) {
  char text[160];
  std::snprintf(text, sizeof text, "%.0f MB (web engine: %d processes, %.0f MB resident, %.0f MB proportional)",
                memory.main, memory.helpers, memory.helpersRss, memory.helpersPss);
  return text;
}

// Waits for the line; stderr is drained meanwhile.
bool await(testing::ChildProcess& app, const std::string& wanted) {
  auto line = app.readLine(60s);
  if (line == wanted) return true;
  auto finished = app.finish(1s);
  std::fprintf(stderr, "no \"%s\" (got \"%s\"): %s\n", wanted.c_str(), line ? line->c_str() : "",
               finished ? finished->errors.c_str() : "");
  return false;
}

// Lets `duration` pass while the application's output is drained.
void pause(testing::ChildProcess& app, std::chrono::milliseconds duration) {
  for (auto end = bench::SteadyClock::now() + duration; bench::SteadyClock::now() < end;)
    app.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(end - bench::SteadyClock::now()));
}

bool xdotool(const std::map<std::string, std::string>& environment, const std::vector<std::string>& arguments) {
  auto done = testing::runProgram("/usr/bin/xdotool", arguments, environment, "");
  if (done && done->exitStatus == 0) return true;
  std::fprintf(stderr, "xdotool failed: %s\n", done ? done->errors.c_str() : "timed out");
  return false;
}

void printSummary(const char* what, std::vector<double> values, const char* beside) {
  std::printf("%s: p50 %.0f MB   max %.0f MB   (%zu runs)%s\n", what, bench::quantile(values, 0.5),
              bench::quantile(values, 1.0), values.size(), beside);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;

  testing::TempDir temporary("quillmere-bench-memory");
  auto started = bench::SteadyClock::now();
  bench::populateAppDatabase(temporary / "home/.local/share/Quillmere/mail.sqlite");
  std::printf("mail file of 100,000 messages ready in %.1f s\n", bench::millisecondsSince(started) / 1000);
  bench::XvfbDisplay xvfb;
  if (!xvfb.name()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  const auto environment = bench::appWindowEnvironment(temporary.path(), temporary / "home", *xvfb.name());
  const std::map<std::string, std::string> display = {{"DISPLAY", *xvfb.name()}, {"PATH", "/usr/bin:/bin"}};

  std::vector<double> empties, stored, opened;
  for (int round = 0; round < rounds; ++round) {
    // A new user: the welcome page.
    auto newUser = environment;
    newUser["HOME"] = (temporary / ("new-user-" + std::to_string(round))).string();
    std::filesystem::create_directories(newUser["HOME"]);
    Memory empty;
    {
      testing::ChildProcess app(QUILLMERE_EXECUTABLE, {}, newUser);
      if (!await(app, "first frame")) return 1;
      pause(app, kSettle);
      empty = memoryOf(app.pid());
    }

    // 100,000 messages: the inbox, then 50 conversations opened.
    Memory inbox, afterOpening;
    {
      testing::ChildProcess app(QUILLMERE_EXECUTABLE, {}, environment);
      if (!await(app, "first frame") || !await(app, "rows painted")) return 1;
      pause(app, kSettle);
      inbox = memoryOf(app.pid());
      // The first row, under the list's header, beside the sidebar; the
      // window is at the screen's corner (no window manager).
      if (!xdotool(display, {"mousemove", "420", "150", "click", "1"})) return 1;
      pause(app, 300ms);
      for (int i = 1; i < kConversations; ++i) {
        if (!xdotool(display, {"key", "Down"})) return 1;
        pause(app, 150ms);
      }
      pause(app, kSettle);
      afterOpening = memoryOf(app.pid());
    }
    std::printf("round %d (load average %s):\n  empty profile, 3 s after start: %s\n"
                "  100,000 messages, 3 s after the rows: %s\n  after opening %d conversations: %s\n",
                round + 1, bench::loadAverage().c_str(), describe(empty).c_str(), describe(inbox).c_str(),
                kConversations, describe(afterOpening).c_str());
    empties.push_back(empty.main);
    stored.push_back(inbox.main);
    opened.push_back(afterOpening.main);
  }
  char beside[80];
  std::snprintf(beside, sizeof beside, "   goal: under %.0f MB", kEmptyProfileGoalMB);
  printSummary("main process, empty profile, 3 s after start", empties, beside);
  printSummary("main process, 100,000 messages, 3 s after the rows", stored, "");
  std::snprintf(beside, sizeof beside, "   goal: under %.0f MB", kOpenedGoalMB);
  printSummary("main process, 100,000 messages, 50 conversations opened", opened, beside);
  return 0;
}
