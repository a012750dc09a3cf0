// Times the Today screen and triage in the running application (offscreen)
// over 100,000 messages:
// - a new brief, from its arrival on the main thread until Today's next
//   frame is drawn (goal under 30 ms);
// - the triage key "e" until the next conversation's messages are on
//   screen (goal under 50 ms at the 95th percentile), and the share of it
//   until the model holds those messages, and the main thread's CPU time
//   in it (the work, which others sharing the machine stretch less).
// The brief's own computation is timed by bench_AppModelBrief.
// Prints milliseconds: median, 95th percentile and worst.
//
//   bench_TodayTriage [FOLDER [RUNS]]   (a folder with a prepared mail.sqlite is reused)
//
// Under callgrind (--collect-atstart=no) only the main thread's work in the
// key's span is counted.
#include <QApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/QuillmereApp.h"
#include "bench/AppBenchDatabase.h"
#include "bench/AppFrames.h"
#include "bench/BenchTiming.h"
#include "bench/CallgrindSpan.h"
#include "models/app/AppModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/web/WebEngineModule.h"

namespace {

using namespace std::chrono_literals;
using quillmere::bench::awaitFrame;
using quillmere::bench::millisecondsSince;
using quillmere::bench::printFigures;
using quillmere::bench::SteadyClock;
using quillmere::bench::threadCPUMilliseconds;

constexpr int kRuns = 30;

}  // namespace

int main(int argc, char** argv) {
  quillmere::testing::prepareHeadlessEnvironment();
  quillmere::WebEngineModule::prepareApplication();
  QApplication application(argc, argv);
  quillmere::testing::TempDir home;
  const std::filesystem::path folder = quillmere::bench::prepareAppDatabase(argc, argv, home);

  quillmere::AppModelOptions options;
  options.directory = folder;
  quillmere::QuillmereApp app(options, quillmere::LaunchSteps{});
  quillmere::AppModel& model = app.model();
  QQuickWindow* window = app.mainWindow();
  if (!quillmere::testing::waitUntil([&] { return !model.threads().empty() && model.brief().isLoaded; }, 60s)) {
    std::fprintf(stderr, "No list or brief arrived.\n");
    return 1;
  }
  awaitFrame(window);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kRuns;
  std::printf("%zu conversations listed, %d needing you\n", model.threads().size(), model.brief().needsYouCount);

  // A conversation from a person, read and unread by turns, gives a
  // different brief each time.
  std::vector<double> briefFrames;
  std::optional<SteadyClock::time_point> arrived;
  auto onBrief = QObject::connect(&model, &quillmere::AppModel::briefChanged, [&] { arrived = SteadyClock::now(); });
  const std::string turned =
      (model.brief().needsYou.empty() ? model.threads().front() : model.brief().needsYou.front()).id();
  for (int run = 0; run < runs; ++run) {
    arrived.reset();
    // The listed copy: toggling acts on the read state it carries.
    const auto listed = std::find_if(model.threads().begin(), model.threads().end(),
                                     [&](const quillmere::ThreadSummary& thread) { return thread.id() == turned; });
    if (listed == model.threads().end()) {
      std::fprintf(stderr, "The conversation left the list.\n");
      return 1;
    }
    model.toggleRead(*listed);
    if (!quillmere::testing::waitUntil([&] { return arrived.has_value(); }, 10s) || !awaitFrame(window)) {
      std::fprintf(stderr, "No new brief was drawn.\n");
      return 1;
    }
    briefFrames.push_back(millisecondsSince(*arrived));
    quillmere::testing::processEventsFor(100ms);
  }
  QObject::disconnect(onBrief);

  // Triage: "e" on the open conversation until the next one is on screen:
  // until the first frame synchronized after its messages reached the
  // model is swapped, timed there and then (a poll after it would count the
  // events handled in the meantime).
  std::vector<double> archiving;
  std::vector<double> messagesIn;  // the share until the model holds the messages
  std::vector<double> archivingCPU;
  bool pressed = false;
  std::string before;
  bool messagesArrived = false;
  SteadyClock::time_point messagesAt;
  bool syncedWithNext = false;
  std::optional<std::pair<SteadyClock::time_point, double>> shown;  // the time and the main thread's CPU
  const auto nextIsIn = [&] { return pressed && model.openThread() && model.openThread()->id() != before && messagesArrived; };
  // The first arrival counts: marking the conversation read delivers its
  // messages again, often while the frame is awaited.
  QObject::connect(&model, &quillmere::AppModel::messagesChanged, [&] {
    if (!pressed || messagesArrived || model.messages().empty()) return;
    messagesArrived = true;
    messagesAt = SteadyClock::now();
  });
  QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] { syncedWithNext = syncedWithNext || nextIsIn(); }, Qt::DirectConnection);
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
    if (syncedWithNext && !shown) shown.emplace(SteadyClock::now(), threadCPUMilliseconds());
  }, Qt::DirectConnection);
  model.startTriage();
  quillmere::testing::waitUntil([&] { return !model.messages().empty(); }, 10s);
  awaitFrame(window);
  quillmere::testing::processEventsFor(300ms);  // the bar has risen into place
  for (int run = 0; run < runs && model.openThread(); ++run) {
    before = model.openThread()->id();
    messagesArrived = false;
    syncedWithNext = false;
    shown.reset();
    const double startCPU = threadCPUMilliseconds();
    const auto start = SteadyClock::now();
    quillmere::bench::CallgrindSpan counted;
    counted.start();
    pressed = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    QCoreApplication::sendEvent(window, &press);
    const bool arrived = quillmere::testing::waitUntil(nextIsIn, 10s);
    if (arrived && !shown) window->update();  // the models ask for their frame; once more, in case
    if (!arrived || !quillmere::testing::waitUntil([&] { return shown.has_value(); }, 5s)) {
      std::fprintf(stderr, "The next conversation did not come on screen.\n");
      return 1;
    }
    counted.stop();
    pressed = false;
    archiving.push_back(std::chrono::duration<double, std::milli>(shown->first - start).count());
    archivingCPU.push_back(shown->second - startCPU);
    messagesIn.push_back(std::chrono::duration<double, std::milli>(messagesAt - start).count());
    quillmere::testing::processEventsFor(100ms);
  }

  printFigures("a new brief until Today's next frame", briefFrames, "< 30 ms");
  printFigures("triage \"e\" until the next conversation is on screen", archiving, "< 50 ms (p95)");
  printFigures("  of which until its messages are in the model", messagesIn, "none");
  printFigures("  the main thread's CPU time in it", archivingCPU, "none");
  std::printf("load average %s\n", quillmere::bench::loadAverage().c_str());
  return 0;
}
