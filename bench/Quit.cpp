// Quitting the real executable with Ctrl+Q: in a window of its own X server
// (Xvfb), its account on a local Dovecot, each round in a new home, in three
// situations taken in turn:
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
// end is taken. Goal: under 0.5 s in each.
// Usage: bench_Quit [ROUNDS]   ($QUILLMERE_BENCH_EXECUTABLE: another build's executable)
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

enum class Situation { syncing, warmingUp, idle, generating };

const char* nameOf(Situation situation) {
  switch (situation) {
    case Situation::syncing: return "while syncing";
    case Situation::warmingUp: return "as the web engine warms up";
    case Situation::idle: return "connected, idle";
    case Situation::generating: return "while the model generates";
  }
  return "";
}

// The CPU time the process has used so far, in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) user = std::atol(field.c_str());
    if (i == 15) {
      system = std::atol(field.c_str());
      break;
    }
  }
  return user + system;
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
  SyncProgress atQuit;
};

std::optional<Round> quitOnce(Situation situation, const testing::Dovecot& server, int messages,
                              const std::string& display) {
  testing::TempDir home("quillmere-bench-quit");
  const auto database = home / ".local/share/Quillmere/mail.sqlite";
  const auto environment = bench::homeWithAccount(home.path(), server, display);
  if (situation == Situation::generating) installTinyModel(home.path());
  testing::ChildProcess app(bench::benchedExecutable(QUILLMERE_EXECUTABLE), {}, environment);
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
  if (situation == Situation::syncing) {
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
          const long before = cpuTicks(app.pid());
          std::this_thread::sleep_for(1s);
          return cpuTicks(app.pid()) - before < 3;
        }, "a process at rest")) {
      return std::nullopt;
    }
  }
  const auto window = windowOf(display, app.pid());
  if (!window) {
    std::fprintf(stderr, "no window\n");
    return std::nullopt;
  }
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
          const long before = cpuTicks(app.pid());
          std::this_thread::sleep_for(300ms);
          return cpuTicks(app.pid()) - before >= 10;  // 100 ms of CPU in 300
        }, "the answer")) {
      return std::nullopt;
    }
  }
  Round round;
  round.atQuit = syncProgressOf(database);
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
  const Situation situations[] = {Situation::syncing, Situation::warmingUp, Situation::idle, Situation::generating};
  std::map<Situation, std::vector<double>> times;
  for (int i = 0; i < rounds; ++i) {
    for (Situation situation : situations) {
      const bool syncing = situation == Situation::syncing;
      auto round = quitOnce(situation, syncing ? *syncingServer : *idleServer,
                            syncing ? kSyncingMessages : kIdleMessages, display);
      if (!round) return 1;
      times[situation].push_back(round->seconds);
      std::printf("round %d, %s: Ctrl+Q to exit %.3f s, with %lld messages and %lld bodies stored (load average %s)\n",
                  i + 1, nameOf(situation), round->seconds, static_cast<long long>(round->atQuit.messages),
                  static_cast<long long>(round->atQuit.bodies), bench::loadAverage().c_str());
    }
  }
  for (Situation situation : situations) {
    std::printf("quit %s: median %.3f s, worst %.3f s   goal: under %.1f s\n", nameOf(situation),
                bench::quantile(times[situation], 0.5), bench::quantile(times[situation], 1.0), kGoalSeconds);
  }
  return 0;
}
