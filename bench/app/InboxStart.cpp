// Launch to a painted inbox, in real windows on an X server of our own
// (Xvfb): the real executable over a mail file of 100,000 messages, from
// the launch to its first frame and to the first frame whose conversation
// list shows rows (goal under 1 s); beside it, in the same rounds, a bare Qt
// Quick window whose list has 100,000 rows (this program again, started the
// same way), and the very first start of a new user, whose first frame is
// the welcome page (goal under 500 ms). The rounds interleave the three;
// the first meets cold caches.
// Usage: bench_InboxStart [ROUNDS]   ($QUILLMERE_BENCH_EXECUTABLE: another build's executable)

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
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

constexpr double kRowsGoalMs = 1000;
constexpr double kWelcomeGoalMs = 500;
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

struct Start {
  double firstFrame = 0;
  double rows = 0;
};

// Launches `program` and waits for the lines it reports, in order; the
// time of each from the launch. None when one did not come within a minute.
std::optional<std::vector<double>> timeLines(const std::string& program, const std::vector<std::string>& arguments,
                                             const std::map<std::string, std::string>& environment,
                                             const std::vector<std::string>& lines) {
  const auto launched = bench::SteadyClock::now();
  testing::ChildProcess app(program, arguments, environment);
  std::vector<double> times;
  for (const auto& wanted : lines) {
    auto line = app.readLine(60s);
    if (line != wanted) {
      auto finished = app.finish(1s);
      std::fprintf(stderr, "%s: no \"%s\" (got \"%s\"): %s\n", program.c_str(), wanted.c_str(),
                   line ? line->c_str() : "", finished ? finished->errors.c_str() : "");
      return std::nullopt;
    }
    times.push_back(bench::millisecondsSince(launched));
  }
  return times;
}

void printSummary(const char* what, std::vector<double> times, const char* beside) {
  std::printf("%s: p50 %.0f ms   max %.0f ms   (%zu runs)%s\n", what, bench::quantile(times, 0.5),
              bench::quantile(times, 1.0), times.size(), beside);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kPeerArgument) == 0) return runBareWindow(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;

  testing::TempDir temporary("quillmere-bench-inbox-start");
  auto started = bench::SteadyClock::now();
  bench::populateAppDatabase(temporary / "home/.local/share/Quillmere/mail.sqlite");
  std::printf("mail file of 100,000 messages ready in %.1f s\n", bench::millisecondsSince(started) / 1000);
  bench::XvfbDisplay display;
  if (!display.name()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  const auto environment = bench::appWindowEnvironment(temporary.path(), temporary / "home", *display.name());
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string executable = bench::benchedExecutable(QUILLMERE_EXECUTABLE);

  std::vector<double> firstFrames, rows, peers, welcomes;
  for (int round = 0; round < rounds; ++round) {
    auto inbox = timeLines(executable, {}, environment, {"first frame", "rows painted"});
    auto peer = timeLines(self, {kPeerArgument}, environment, {"rows painted"});
    auto newUser = environment;
    newUser["HOME"] = (temporary / ("new-user-" + std::to_string(round))).string();
    std::filesystem::create_directories(newUser["HOME"]);
    auto welcome = timeLines(executable, {}, newUser, {"first frame"});
    if (!inbox || !peer || !welcome) return 1;
    std::printf("round %d: inbox first frame %.0f ms, rows %.0f ms; bare window rows %.0f ms; welcome page %.0f ms "
                "(load average %s)\n",
                round + 1, (*inbox)[0], (*inbox)[1], (*peer)[0], (*welcome)[0], bench::loadAverage().c_str());
    firstFrames.push_back((*inbox)[0]);
    rows.push_back((*inbox)[1]);
    peers.push_back((*peer)[0]);
    welcomes.push_back((*welcome)[0]);
  }
  char beside[160];
  std::snprintf(beside, sizeof beside, "   goal: under %.0f ms; bare Qt Quick window, 100,000 rows: p50 %.0f ms",
                kRowsGoalMs, bench::quantile(peers, 0.5));
  printSummary("launch to the inbox's rows painted, 100,000 messages", rows, beside);
  printSummary("launch to the main window's first frame", firstFrames, "");
  std::snprintf(beside, sizeof beside, "   goal: under %.0f ms", kWelcomeGoalMs);
  printSummary("first start to the welcome page's first frame", welcomes, beside);
  return 0;
}
