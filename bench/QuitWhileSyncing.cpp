// Quit while the first sync of an account runs: the real executable in a
// window of its own X server (Xvfb), its account on a local Dovecot with a
// 10,000-message inbox, each round in a new home. Once the first frame is
// painted and a few hundred messages are stored, Ctrl+Q goes to the window
// (xdotool), and the time from the key to the process's end is taken, with
// how far the sync had come. Goal: under 0.5 s.
// Usage: bench_QuitWhileSyncing [ROUNDS]
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/AppWindowLaunch.h"
#include "bench/SeededInbox.h"
#include "bench/SyncingApp.h"
#include "platform/Keychain.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCA.h"

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

constexpr int kMessages = 10'000;
constexpr std::int64_t kStoredBeforeQuit = 600;
constexpr double kGoalSeconds = 0.5;

using bench::processEnded;
using bench::SyncProgress;
using bench::syncProgressOf;
using bench::xdotool;

struct Round {
  double seconds = 0;
  SyncProgress atQuit;
};

std::optional<Round> quitOnce(const testing::Dovecot& server, const std::string& display) {
  testing::TempDir home("quillmere-bench-quit");
  const auto database = home / ".local/share/Quillmere/mail.sqlite";
  {
    Store store(database);
    Account account;
    account.id = "bench";
    account.name = "Bench";
    account.address = "alice@example.org";
    account.imapHost = testing::Dovecot::kHost;
    account.imapPort = server.imapsPort();
    account.imapSecurity = ConnectionSecurity::tls;
    account.smtpHost = "127.0.0.1";
    account.smtpPort = 1;
    account.username = "alice";
    store.saveAccount(account);
  }
  Keychain::setPassword("alice-password", "bench");
  std::filesystem::create_directories(home / "run");
  ::chmod((home / "run").c_str(), 0700);
  std::map<std::string, std::string> environment = {
      {"HOME", home.path().string()},
      {"XDG_RUNTIME_DIR", (home / "run").string()},
      {"PATH", "/usr/bin:/bin"},
      {"LANG", "en_US.UTF-8"},
      {"DISPLAY", display},
      {"DBUS_SESSION_BUS_ADDRESS", testing::KeyringSession::shared().busAddress()},
      // The test CA stands in for the system's authorities.
      {"SSL_CERT_FILE", testing::TestCA::shared().caFile().string()},
      {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
      {"QUILLMERE_REPORT_FIRST_FRAME", "1"},
  };
  testing::ChildProcess app(QUILLMERE_EXECUTABLE, {}, environment);
  if (app.readLine(60s) != "first frame") {
    std::fprintf(stderr, "no first frame\n");
    return std::nullopt;
  }
  // Reading the output as it comes keeps the application from blocking on it.
  const auto giveUp = std::chrono::steady_clock::now() + 120s;
  while (syncProgressOf(database).messages < kStoredBeforeQuit) {
    if (std::chrono::steady_clock::now() > giveUp || processEnded(app.pid())) {
      std::fprintf(stderr, "the sync never stored %lld messages\n", static_cast<long long>(kStoredBeforeQuit));
      return std::nullopt;
    }
    app.readLine(50ms);
  }
  auto windows = xdotool(display, {"search", "--onlyvisible", "--pid", std::to_string(app.pid())});
  if (!windows || windows->empty()) {
    std::fprintf(stderr, "no window\n");
    return std::nullopt;
  }
  const std::string window = windows->substr(0, windows->find('\n'));
  xdotool(display, {"windowfocus", "--sync", window});
  Round round;
  round.atQuit = syncProgressOf(database);
  const auto pressed = bench::SteadyClock::now();
  xdotool(display, {"key", "ctrl+q"});
  while (!processEnded(app.pid())) {
    if (bench::millisecondsSince(pressed) > 30'000) {
      std::fprintf(stderr, "still running 30 s after Ctrl+Q\n");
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
  auto server = bench::seededInboxServer(kMessages);
  bench::XvfbDisplay xvfb;
  if (!xvfb.name()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  const std::string display = *xvfb.name();
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    auto round = quitOnce(*server, display);
    if (!round) return 1;
    times.push_back(round->seconds);
    std::printf("round %d: Ctrl+Q to exit %.3f s, with %lld of %d messages and %lld bodies stored (load average %s)\n",
                i + 1, round->seconds, static_cast<long long>(round->atQuit.messages), kMessages,
                static_cast<long long>(round->atQuit.bodies), bench::loadAverage().c_str());
  }
  std::printf("quit while syncing: median %.3f s, worst %.3f s   goal: under %.1f s\n", bench::quantile(times, 0.5),
              bench::quantile(times, 1.0), kGoalSeconds);
  return 0;
}
