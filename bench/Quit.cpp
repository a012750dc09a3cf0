// Quitting the real executable with Ctrl+Q: in a window of its own X server
// (Xvfb), its account on a local Dovecot, each round in a new home, in three
// situations taken in turn:
// - right after the start: the window's first frame just drawn, over a
//   200-message inbox synced by an earlier start;
// - while syncing: the first sync of a 10,000-message inbox, once a few
//   hundred messages are stored;
// - as the web engine warms up: a 200-message inbox synced, and the engine
//   behind the window starting for the first message bodies (what a person
//   who quits a moment after the window came meets);
// - connected and idle: the same inbox synced, the server's IDLE
//   waiting, the web engine warmed up for message bodies, and the process
//   at rest;
// - while the model generates: the same, with a local model (a generated
//   tiny one, in the place of the catalog's first) writing a long answer to
//   a question typed into the assistant.
// The key goes to the window (xdotool); the time from it to the process's
// end is taken, and the CPU time the process used after it (all threads).
// Goal: under 0.5 s in each.
// Usage: bench_Quit [ROUNDS [WORD...]]   (only the situations whose names hold a WORD;
//   $QUILLMERE_BENCH_EXECUTABLE: another build's executable;
//   $QUILLMERE_BENCH_BEFORE: an earlier build's, quit in the same rounds)
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/AppWindowLaunch.h"
#include "bench/BenchTiming.h"
#include "bench/SeededInbox.h"
#include "bench/SyncingApp.h"
#include "local-model/LocalModelSpec.h"
#include "local-model/testing/TinyModel.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

constexpr int kSyncingMessages = 10'000;
constexpr int kIdleMessages = 200;
constexpr std::int64_t kStoredBeforeQuit = 600;
constexpr double kGoalSeconds = 0.5;

using bench::processEnded;
using bench::SyncProgress;
using bench::syncProgressOf;
using bench::windowOf;
using bench::xdotool;

enum class Situation { atStart, syncing, warmingUp, idle, generating };

const char* nameOf(Situation situation) {
  switch (situation) {
    case Situation::atStart: return "right after the start";
    case Situation::syncing: return "while syncing";
    case Situation::warmingUp: return "as the web engine warms up";
    case Situation::idle: return "connected, idle";
    case Situation::generating: return "while the model generates";
  }
  return "";
}

// A tiny model in the place of the catalog's first entry, chosen in the
// settings: its replies go on until their token budget ends them.
void installTinyModel(const std::filesystem::path& home) {
  const LocalModelSpec first = LocalModels::catalog(LocalModels::Source{}).front();
  const auto folder = home / ".local/share/Quillmere/Models";
  std::filesystem::create_directories(folder);
  const auto file = folder / std::filesystem::path(first.url).filename();
  testing::TinyModel tiny;
  tiny.scripts = {{.after = "\n", .reply = {"Quill", "mere", " reads", " your", " mail", "."}}};
  tiny.loop = true;
  tiny.embeddingLength = 1024;
  tiny.layers = 8;
  tiny.write(file);
  // The catalog's size, as a sparse tail the loader never reads.
  std::filesystem::resize_file(file, static_cast<std::uintmax_t>(first.bytes));
  std::filesystem::create_directories(home / ".config/Quillmere");
  std::ofstream(home / ".config/Quillmere/settings.json")
      << R"({"aiEngine": "local", "localModel": ")" << first.id << R"("})";
}

struct Round {
  double seconds = 0;
  double cpuMilliseconds = 0;  // after the key
  SyncProgress atQuit;
};

std::optional<Round> quitOnce(const std::string& executable, Situation situation, const testing::Dovecot& server,
                              int messages, const std::string& display) {
  testing::TempDir home("quillmere-bench-quit");
  const auto database = home / ".local/share/Quillmere/mail.sqlite";
  const auto environment = bench::homeWithAccount(home.path(), server, display);
  if (situation == Situation::generating) installTinyModel(home.path());
  if (situation == Situation::atStart) {
    // An earlier start synced the inbox and quit; this one is quit as soon
    // as its window is up.
    testing::ChildProcess earlier(executable, {}, environment);
    if (earlier.readLine(60s) != "first frame") {
      std::fprintf(stderr, "no first frame\n");
      return std::nullopt;
    }
    const auto giveUp = std::chrono::steady_clock::now() + 120s;
    while (syncProgressOf(database).messages < messages) {
      if (std::chrono::steady_clock::now() > giveUp) {
        std::fprintf(stderr, "%s: the first sync never ended\n", nameOf(situation));
        return std::nullopt;
      }
      earlier.readLine(50ms);
    }
    const auto window = windowOf(display, earlier.pid());
    if (!window) return std::nullopt;
    xdotool(display, {"windowfocus", "--sync", *window});
    xdotool(display, {"key", "ctrl+q"});
    if (!earlier.finish(30s)) return std::nullopt;
  }
  testing::ChildProcess app(executable, {}, environment);
  if (app.readLine(60s) != "first frame") {
    std::fprintf(stderr, "no first frame\n");
    return std::nullopt;
  }
  // Reading the output as it comes keeps the application from blocking on it.
  auto waitUntil = [&](const std::function<bool()>& done, const char* what) {
    const auto giveUp = std::chrono::steady_clock::now() + 120s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp || processEnded(app.pid())) {
        std::fprintf(stderr, "%s: %s never came\n", nameOf(situation), what);
        return false;
      }
      app.readLine(50ms);
    }
    return true;
  };
  if (situation == Situation::atStart) {
    // At once.
  } else if (situation == Situation::syncing) {
    if (!waitUntil([&] { return syncProgressOf(database).messages >= kStoredBeforeQuit; }, "the first messages")) {
      return std::nullopt;
    }
  } else if (situation == Situation::warmingUp) {
    if (!waitUntil([&] { return syncProgressOf(database).messages >= messages; }, "the end of the sync") ||
        !waitUntil([&] { return testing::mapsFile(app.pid(), "libquillmere-web"); }, "the web engine's start")) {
      return std::nullopt;
    }
  } else {
    // Synced (every header and body, and a moment with nothing new), the
    // web engine warmed up behind the window, and the process at rest: under
    // 30 ms of CPU in a second.
    SyncProgress last;
    auto still = std::chrono::steady_clock::now();
    if (!waitUntil([&] {
          const SyncProgress now = syncProgressOf(database);
          if (!(now == last)) still = std::chrono::steady_clock::now();
          last = now;
          return now.messages >= messages && std::chrono::steady_clock::now() - still > 2s &&
                 testing::mapsFile(app.pid(), "libQt6WebEngineCore");
        }, "the end of the sync and the web engine") ||
        !waitUntil([&] {
          const double before = bench::processCPUMilliseconds(app.pid());
          std::this_thread::sleep_for(1s);
          return bench::processCPUMilliseconds(app.pid()) - before < 30;
        }, "a process at rest")) {
      return std::nullopt;
    }
  }
  std::optional<std::string> window;
  if (!waitUntil([&] { return (window = windowOf(display, app.pid())).has_value(); }, "the window")) return std::nullopt;
  xdotool(display, {"windowfocus", "--sync", *window});
  if (situation == Situation::generating) {
    // The assistant, a question, and the answer under way: the process
    // busy for a good part of a second.
    xdotool(display, {"key", "ctrl+j"});
    std::this_thread::sleep_for(500ms);
    // Keys the keyboard map has: xdotool maps others afresh, and each new
    // map has the application build its keyboard tables again.
    xdotool(display, {"type", "--delay", "20", "what is new"});
    xdotool(display, {"key", "Return"});
    if (!waitUntil([&] {
          const double before = bench::processCPUMilliseconds(app.pid());
          std::this_thread::sleep_for(300ms);
          return bench::processCPUMilliseconds(app.pid()) - before >= 100;  // 100 ms of CPU in 300
        }, "the answer")) {
      return std::nullopt;
    }
  }
  Round round;
  round.atQuit = syncProgressOf(database);
  const double cpuAtKey = bench::processCPUMilliseconds(app.pid());
  const auto pressed = bench::SteadyClock::now();
  xdotool(display, {"key", "ctrl+q"});
  while (!processEnded(app.pid())) {
    if (bench::millisecondsSince(pressed) > 30'000) {
      std::fprintf(stderr, "%s: still running 30 s after Ctrl+Q\n", nameOf(situation));
      return std::nullopt;
    }
    std::this_thread::sleep_for(1ms);
  }
  round.seconds = bench::millisecondsSince(pressed) / 1000;
  round.cpuMilliseconds = bench::processCPUMilliseconds(app.pid()) - cpuAtKey;  // a zombie keeps its figures
  app.finish(10s);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  testing::KeyringSession::shared();
  testing::ScopedHome keyringHome;
  auto syncingServer = bench::seededInboxServer(kSyncingMessages);
  auto idleServer = bench::seededInboxServer(kIdleMessages);
  bench::XvfbDisplay xvfb;
  if (!xvfb.name()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  const std::string display = *xvfb.name();
  // All situations, or those whose names hold one of the words given.
  std::vector<Situation> situations;
  for (Situation situation : {Situation::atStart, Situation::syncing, Situation::warmingUp, Situation::idle,
                              Situation::generating}) {
    bool wanted = argc <= 2;
    for (int word = 2; word < argc; ++word) wanted = wanted || std::strstr(nameOf(situation), argv[word]);
    if (wanted) situations.push_back(situation);
  }
  // This build's rounds, and an earlier build's in the same rounds when one is named.
  std::vector<std::string> builds = {bench::benchedExecutable(QUILLMERE_EXECUTABLE)};
  if (auto before = bench::beforeExecutable()) builds.push_back(*before);
  std::map<std::pair<size_t, Situation>, std::vector<double>> times, cpu;
  for (int i = 0; i < rounds; ++i) {
    for (Situation situation : situations) {
      for (size_t turn = 0; turn < builds.size(); ++turn) {
        const size_t build = (turn + static_cast<size_t>(i)) % builds.size();  // which goes first alternates
        const bool syncing = situation == Situation::syncing;
        auto round = quitOnce(builds[build], situation, syncing ? *syncingServer : *idleServer,
                              syncing ? kSyncingMessages : kIdleMessages, display);
        if (!round) return 1;
        times[{build, situation}].push_back(round->seconds);
        cpu[{build, situation}].push_back(round->cpuMilliseconds);
        std::printf("round %d, %s%s: Ctrl+Q to exit %.3f s, %.0f ms of CPU after the key, with %lld messages and %lld "
                    "bodies stored (load average %s)\n",
                    i + 1, build == 0 ? "" : "before, ", nameOf(situation), round->seconds, round->cpuMilliseconds,
                    static_cast<long long>(round->atQuit.messages), static_cast<long long>(round->atQuit.bodies),
                    bench::loadAverage().c_str());
      }
    }
  }
  for (size_t build = 0; build < builds.size(); ++build) {
    std::printf("%s (%s):\n", build == 0 ? "this build" : "before", builds[build].c_str());
    for (Situation situation : situations) {
      const auto& t = times[{build, situation}];
      const auto& c = cpu[{build, situation}];
      std::printf("  quit %s: median %.3f s, worst %.3f s   goal: under %.1f s; CPU after the key median %.0f ms, "
                  "worst %.0f ms\n",
                  nameOf(situation), bench::quantile(t, 0.5), bench::quantile(t, 1.0), kGoalSeconds,
                  bench::quantile(c, 0.5), bench::quantile(c, 1.0));
    }
  }
  return 0;
}
