// The application's memory through the first sync of a large account: the
// real executable in a window of its own X server (Xvfb), its account on a
// local Dovecot with a 100,000-message inbox of realistic mail, each round in
// a new home. The main process's resident set (and its anonymous part) is
// sampled every 100 ms from the start through every pass of the first sync
// (each next one asked for as the user would, once the last has stored
// nothing for a while) until a pass stores nothing new, then for a while
// longer; the kernel's high-water mark gives the peak between samples. Goal: under 300 MB through
// the sync and after it. Ctrl+Q ends each round.
// Usage: bench_SyncMemory [ROUNDS [EXECUTABLE...]]: the executables given
// (this build's when none is) each run once a round, taking turns going
// first, the first given first in round 1: two builds' give a before and
// after in the same rounds (bench/sync-memory-rounds.sh).
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/AppWindowLaunch.h"
#include "bench/BenchTiming.h"
#include "bench/SeededInbox.h"
#include "bench/SyncingApp.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

constexpr int kMessages = 100'000;
constexpr double kGoalMB = 300;
// A pass has ended once neither headers nor bodies grew this long.
constexpr auto kQuietSync = 10s;
constexpr auto kAfterSync = 10s;
constexpr auto kLongestSync = 30min;

// A field of /proc/PID/status in MB ("VmRSS:", "RssAnon:", "VmHWM:"); 0
// when the process is gone.
double statusMB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + field.size(), nullptr) / 1024;
  return 0;
}

using bench::processEnded;
using bench::SyncProgress;
using bench::syncProgressOf;
using bench::windowOf;
using bench::xdotool;

struct Round {
  double seconds = 0;         // start to the end of the sync
  SyncProgress synced;
  double peak = 0;            // MB resident, the kernel's high-water mark
  double peakAnonymous = 0;   // MB, the largest anonymous part sampled
  double peakAt = 0;          // s after the start, the largest sample
  double atEnd = 0;           // MB resident when the sync had ended
  double after = 0;           // MB resident kAfterSync later
  double anonymousAfter = 0;
};

std::optional<Round> syncOnce(const std::string& executable, const testing::Dovecot& server,
                              const std::string& display) {
  testing::TempDir home("quillmere-bench-sync-memory");
  const auto database = home / ".local/share/Quillmere/mail.sqlite";
  const auto environment = bench::homeWithAccount(home.path(), server, display);

  testing::ChildProcess launched(executable, {}, environment);
  const auto started = bench::SteadyClock::now();
  if (launched.readLine(60s) != "first frame") {
    std::fprintf(stderr, "no first frame\n");
    return std::nullopt;
  }
  const pid_t pid = launched.pid();

  Round round;
  double largestSample = 0;
  auto sample = [&] {
    const double resident = statusMB(pid, "VmRSS:");
    if (resident > largestSample) {
      largestSample = resident;
      round.peakAt = bench::millisecondsSince(started) / 1000;
    }
    round.peak = std::max({round.peak, resident, statusMB(pid, "VmHWM:")});
    round.peakAnonymous = std::max(round.peakAnonymous, statusMB(pid, "RssAnon:"));
    return resident;
  };
  // A full pass backfills a few windows of older headers; the user's "Check
  // for New Mail" (Ctrl+Shift+N) starts the next one once a pass has ended,
  // until one stores nothing more.
  const auto found = windowOf(display, pid);
  if (!found) {
    std::fprintf(stderr, "no window\n");
    return std::nullopt;
  }
  const std::string window = *found;
  SyncProgress last;
  auto lastChange = bench::SteadyClock::now();
  bool grewSinceAsked = true;
  auto nextProgress = bench::SteadyClock::now();
  for (;;) {
    if (processEnded(pid) || bench::SteadyClock::now() - started > kLongestSync) {
      std::fprintf(stderr, "the application ended or the sync never settled (%lld messages, %lld bodies)\n",
                   static_cast<long long>(last.messages), static_cast<long long>(last.bodies));
      return std::nullopt;
    }
    sample();
    if (bench::SteadyClock::now() >= nextProgress) {
      nextProgress = bench::SteadyClock::now() + 1s;
      SyncProgress now = syncProgressOf(database);
      if (!(now == last) || now.messages == 0) {
        last = now;
        lastChange = bench::SteadyClock::now();
        grewSinceAsked = true;
      }
    }
    if (bench::SteadyClock::now() - lastChange >= kQuietSync) {
      if (!grewSinceAsked) break;
      xdotool(display, {"windowfocus", "--sync", window});
      xdotool(display, {"key", "ctrl+shift+n"});
      grewSinceAsked = false;
      lastChange = bench::SteadyClock::now();
    }
    // Reading the output as it comes keeps the application from blocking on it.
    launched.readLine(100ms);
  }
  round.seconds = std::chrono::duration<double>(lastChange - started).count();
  round.synced = last;
  round.atEnd = sample();
  for (auto end = bench::SteadyClock::now() + kAfterSync; bench::SteadyClock::now() < end;) {
    sample();
    launched.readLine(100ms);
  }
  round.after = sample();
  round.anonymousAfter = statusMB(pid, "RssAnon:");

  xdotool(display, {"windowfocus", "--sync", window});
  xdotool(display, {"key", "ctrl+q"});
  launched.finish(30s);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  testing::KeyringSession::shared();
  testing::ScopedHome keyringHome;
  auto server = bench::seededInboxServer(kMessages);
  bench::XvfbDisplay xvfb;
  if (!xvfb.name()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  std::vector<std::string> executables(argv + std::min(argc, 2), argv + argc);
  if (executables.empty()) executables.push_back(QUILLMERE_EXECUTABLE);
  std::map<std::string, std::vector<double>> peaks, afters;
  for (int i = 1; i <= rounds; ++i) {
    for (size_t turn = 0; turn < executables.size(); ++turn) {
      const std::string& executable = executables[(turn + static_cast<size_t>(i) - 1) % executables.size()];
      auto round = syncOnce(executable, *server, *xvfb.name());
      if (!round) return 1;
      peaks[executable].push_back(round->peak);
      afters[executable].push_back(round->after);
      std::printf("round %d, %s (load average %s): first sync settled after %.0f s with %lld messages and %lld bodies\n"
                  "  main process: peak %.0f MB resident (largest sample at %.0f s), anonymous peak %.0f MB; "
                  "%.0f MB at the sync's end, %.0f MB (%.0f MB anonymous) %lld s later\n",
                  i, executable.c_str(), bench::loadAverage().c_str(), round->seconds,
                  static_cast<long long>(round->synced.messages), static_cast<long long>(round->synced.bodies),
                  round->peak, round->peakAt, round->peakAnonymous, round->atEnd, round->after, round->anonymousAfter,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kAfterSync).count()));
    }
  }
  for (const auto& executable : executables) {
    std::printf("%s\n  main process through the first sync of %d messages: peak p50 %.0f MB, max %.0f MB   goal: "
                "under %.0f MB\n",
                executable.c_str(), kMessages, bench::quantile(peaks[executable], 0.5),
                bench::quantile(peaks[executable], 1.0), kGoalMB);
    std::printf("  after it: p50 %.0f MB, max %.0f MB   goal: under %.0f MB\n",
                bench::quantile(afters[executable], 0.5), bench::quantile(afters[executable], 1.0), kGoalMB);
  }
  return 0;
}
