// Launch to a painted inbox, in real windows on an X server of our own
// (Xvfb): the real executable over a mail file of 100,000 messages, from
// the launch to its first frame and to the first frame whose conversation
// list shows rows (goal under 1 s); beside it, in the same rounds, a bare Qt
// Quick window whose list has 100,000 rows (this program again, started the
// same way), and the very first start of a new user, whose first frame is
// the welcome page (goal under 500 ms). The rows, and the CPU time of all
// the process's threads until they are painted, are also given as a
// multiple of the bare window's in the same round (goal within 1.5 times). The rounds
// interleave them, with an earlier build's starts when one is named; the
// first round meets cold caches. Each start over the mail file ends as a
// person ends it, with Ctrl+Q, so that the next opens a file closed cleanly;
// with $QUILLMERE_BENCH_KILL=1 it is killed instead, and each start first
// recovers what the last one left in the write-ahead log, as after a crash.
// Usage: bench_InboxStart [ROUNDS [FOLDER]]   (a FOLDER keeps its mail file for the next run;
//   $QUILLMERE_BENCH_EXECUTABLE: another build's executable; $QUILLMERE_BENCH_BEFORE: an earlier
//   build's, started in the same rounds)

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "bench/AppWindowLaunch.h"
#include "bench/BenchTiming.h"
#include "bench/SyncingApp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using namespace std::chrono_literals;

namespace {

constexpr double kRowsGoalMs = 1000;
constexpr double kWelcomeGoalMs = 500;
constexpr double kRowsGoalRatio = 1.5;
constexpr int kPeerRows = 100'000;
constexpr const char* kPeerArgument = "--bare-window";

// ---- The peer: a bare Qt Quick window with a 100,000-row list ----

class Rows : public QAbstractListModel {
 public:
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kPeerRows; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return QStringLiteral("Conversation %1, the newest message's first line").arg(index.row());
  }
};

int runBareWindow(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  QQmlEngine engine;
  Rows rows;
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
Window {
    required property var rows
    width: 1200; height: 800; visible: true
    ListView {
        anchors.fill: parent
        model: rows
        delegate: Text { width: ListView.view.width; height: 52; text: model.display }
    }
})", QUrl());
  auto* window = qobject_cast<QQuickWindow*>(
      component.createWithInitialProperties({{QStringLiteral("rows"), QVariant::fromValue<QObject*>(&rows)}}));
  if (!window) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return 1;
  }
  // As the application reports it: the frame whose items showed the first row.
  auto rowsLaidOut = std::make_shared<std::atomic_bool>(false);
  auto rowsTakenIn = std::make_shared<std::atomic_bool>(false);
  QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, rowsLaidOut] {
    QQuickItem* list = window->contentItem()->childItems().value(0);
    QQuickItem* top = nullptr;
    if (list) QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, top), Q_ARG(int, 0));
    if (top) rowsLaidOut->store(true);
  });
  QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [rowsLaidOut, rowsTakenIn] {
    if (rowsLaidOut->load()) rowsTakenIn->store(true);
  }, Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [rowsTakenIn] {
    static std::atomic_flag reported;
    if (rowsTakenIn->load() && !reported.test_and_set()) {
      std::fputs("rows painted\n", stdout);
      std::fflush(stdout);
    }
  }, Qt::DirectConnection);
  return QGuiApplication::exec();
}

// ---- The rounds ----

bool killsEachStart() {
  const char* kill = std::getenv("QUILLMERE_BENCH_KILL");
  return kill && std::strcmp(kill, "1") == 0;
}

// Ends the application on `display` as a person does, with Ctrl+Q to its
// window; false when it was still running ten seconds later.
bool quitWithKeys(testing::ChildProcess& app, const std::string& display) {
  const auto window = bench::windowOf(display, app.pid());
  if (!window) return false;
  bench::xdotool(display, {"windowfocus", "--sync", *window});
  bench::xdotool(display, {"key", "ctrl+q"});
  return app.finish(10s).has_value();
}

// With $QUILLMERE_BENCH_THREADS set: each live thread's CPU time so far,
// by name, the busiest first, to see where a start's CPU goes.
void printThreadCPU(int pid, const std::string& moment) {
  std::vector<std::pair<double, std::string>> threads;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    threads.emplace_back(bench::cpuMillisecondsIn((task.path() / "stat").string()), name);
  }
  std::sort(threads.rbegin(), threads.rend());
  std::printf("  at \"%s\": %.0f ms of CPU in all;", moment.c_str(), bench::processCPUMilliseconds(pid));
  for (const auto& [cpu, name] : threads) {
    if (cpu > 0) std::printf(" %s %.0f,", name.c_str(), cpu);
  }
  std::printf("\n");
}

// What a start reported: the time of each line from the launch, and the
// CPU time (all threads) the process had used when it came.
struct Lines {
  std::vector<double> times, cpu;
};

// Launches `program` and waits for the lines it reports, in order. None
// when one did not come within a minute.
// With `quitOn` (its display), the program is then quit with Ctrl+Q; else it is killed.
std::optional<Lines> timeLines(const std::string& program, const std::vector<std::string>& arguments,
                                             const std::map<std::string, std::string>& environment,
                                             const std::vector<std::string>& lines,
                                             const std::optional<std::string>& quitOn = std::nullopt) {
  const auto launched = bench::SteadyClock::now();
  testing::ChildProcess app(program, arguments, environment);
  Lines reported;
  for (const auto& wanted : lines) {
    auto line = app.readLine(60s);
    if (line != wanted) {
      auto finished = app.finish(1s);
      std::fprintf(stderr, "%s: no \"%s\" (got \"%s\"): %s\n", program.c_str(), wanted.c_str(),
                   line ? line->c_str() : "", finished ? finished->errors.c_str() : "");
      return std::nullopt;
    }
    reported.times.push_back(bench::millisecondsSince(launched));
    reported.cpu.push_back(bench::processCPUMilliseconds(app.pid()));
    if (std::getenv("QUILLMERE_BENCH_THREADS")) printThreadCPU(app.pid(), wanted);
  }
  if (quitOn && !quitWithKeys(app, *quitOn)) {
    std::fprintf(stderr, "%s: still running ten seconds after Ctrl+Q\n", program.c_str());
    return std::nullopt;
  }
  return reported;
}

void printSummary(const char* what, std::vector<double> times, const char* beside) {
  std::printf("%s: p50 %.0f ms   max %.0f ms   (%zu runs)%s\n", what, bench::quantile(times, 0.5),
              bench::quantile(times, 1.0), times.size(), beside);
}

// One executable's starts, collected over the rounds.
struct Starts {
  std::string executable;
  std::vector<double> firstFrames, rows, ratios, welcomes, rowsCPU, cpuRatios;

  // The inbox over the mail file, then a new user's first start; false when
  // either did not report its frames.
  bool measure(const std::map<std::string, std::string>& environment, const std::filesystem::path& newHome,
               double bareRows, double bareCPU, std::string& line) {
    std::optional<std::string> quitOn;
    if (!killsEachStart()) quitOn = environment.at("DISPLAY");
    auto inbox = timeLines(executable, {}, environment, {"first frame", "rows painted"}, quitOn);
    std::filesystem::create_directories(newHome);
    auto newUser = environment;
    newUser["HOME"] = newHome.string();
    auto welcome = timeLines(executable, {}, newUser, {"first frame"});
    if (!inbox || !welcome) return false;
    firstFrames.push_back(inbox->times[0]);
    rows.push_back(inbox->times[1]);
    ratios.push_back(inbox->times[1] / bareRows);
    rowsCPU.push_back(inbox->cpu[1]);
    cpuRatios.push_back(inbox->cpu[1] / bareCPU);
    welcomes.push_back(welcome->times[0]);
    char text[240];
    std::snprintf(text, sizeof text,
                  "inbox first frame %.0f ms, rows %.0f ms (%.2f x bare), CPU to the rows %.0f ms (%.2f x bare); "
                  "welcome page %.0f ms",
                  inbox->times[0], inbox->times[1], ratios.back(), inbox->cpu[1], cpuRatios.back(), welcome->times[0]);
    line = text;
    return true;
  }

  void print(const char* name, const std::vector<double>& bare, const std::vector<double>& bareCPU) const {
    std::printf("%s (%s):\n", name, executable.c_str());
    char beside[160];
    std::snprintf(beside, sizeof beside, "   goal: under %.0f ms; bare Qt Quick window, 100,000 rows: p50 %.0f ms",
                  kRowsGoalMs, bench::quantile(bare, 0.5));
    printSummary("  launch to the inbox's rows painted, 100,000 messages", rows, beside);
    std::printf("  rows painted as a multiple of the bare window's in the same round: p50 %.2f   max %.2f   "
                "goal: within %.1f\n",
                bench::quantile(ratios, 0.5), bench::quantile(ratios, 1.0), kRowsGoalRatio);
    std::snprintf(beside, sizeof beside, "   bare window: p50 %.0f ms", bench::quantile(bareCPU, 0.5));
    printSummary("  CPU time (all threads) to the rows painted", rowsCPU, beside);
    std::printf("  CPU to the rows as a multiple of the bare window's in the same round: p50 %.2f   max %.2f   "
                "goal: within %.1f\n",
                bench::quantile(cpuRatios, 0.5), bench::quantile(cpuRatios, 1.0), kRowsGoalRatio);
    printSummary("  launch to the main window's first frame", firstFrames, "");
    std::snprintf(beside, sizeof beside, "   goal: under %.0f ms", kWelcomeGoalMs);
    printSummary("  first start to the welcome page's first frame", welcomes, beside);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kPeerArgument) == 0) return runBareWindow(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;

  testing::TempDir temporary("quillmere-bench-inbox-start");
  const std::filesystem::path home = temporary / "home";
  const auto mailFile = home / ".local/share/Quillmere/mail.sqlite";
  std::filesystem::create_directories(mailFile.parent_path());
  auto started = bench::SteadyClock::now();
  if (argc > 2) {
    const std::filesystem::path kept = std::filesystem::path(argv[2]) / "mail.sqlite";
    std::filesystem::create_directories(kept.parent_path());
    bench::populateAppDatabase(kept);
    for (const char* suffix : {"", "-wal"}) {
      const std::filesystem::path from = kept.string() + suffix;
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, mailFile.string() + suffix);
    }
  } else {
    bench::populateAppDatabase(mailFile);
  }
  std::printf("mail file of 100,000 messages ready in %.1f s; each start over it ends %s\n",
              bench::millisecondsSince(started) / 1000, killsEachStart() ? "killed" : "with Ctrl+Q");
  bench::XvfbDisplay display;
  if (!display.name()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  const auto environment = bench::appWindowEnvironment(temporary.path(), home, *display.name());
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

  Starts after{.executable = bench::benchedExecutable(QUILLMERE_EXECUTABLE)};
  std::optional<Starts> before;
  if (auto earlier = bench::beforeExecutable()) before = Starts{.executable = *earlier};
  std::vector<double> bare, bareCPU;
  for (int round = 0; round < rounds; ++round) {
    auto peer = timeLines(self, {kPeerArgument}, environment, {"rows painted"});
    if (!peer) return 1;
    bare.push_back(peer->times[0]);
    bareCPU.push_back(peer->cpu[0]);
    const auto newHome = temporary / ("new-user-" + std::to_string(round));
    std::string afterLine, beforeLine;
    // Which build starts first alternates, so neither always meets the other's leftovers.
    bool ok = true;
    if (before && round % 2 == 1) ok = before->measure(environment, newHome.string() + "-before", bare.back(), bareCPU.back(), beforeLine);
    ok = ok && after.measure(environment, newHome, bare.back(), bareCPU.back(), afterLine);
    if (ok && before && round % 2 == 0)
      ok = before->measure(environment, newHome.string() + "-before", bare.back(), bareCPU.back(), beforeLine);
    if (!ok) return 1;
    std::printf("round %d: bare window rows %.0f ms, CPU %.0f ms; %s%s%s (load average %s)\n", round + 1, bare.back(),
                bareCPU.back(),
                afterLine.c_str(), before ? "; before: " : "", beforeLine.c_str(), bench::loadAverage().c_str());
  }
  after.print("this build", bare, bareCPU);
  if (before) before->print("before", bare, bareCPU);
  return 0;
}
