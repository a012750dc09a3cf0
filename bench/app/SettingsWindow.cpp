// Times the settings window offscreen, in the application as it runs (demo
// mail in the main window): opening the window with all nine panes built
// until its first frame is drawn, switching tabs until the new pane is
// drawn, and an accent change until every open window (main and settings)
// has drawn a frame in the new colour. Prints milliseconds: median and
// worst of the runs.
#include <QApplication>
#include <QQuickWindow>

#include <cstdio>
#include <vector>

#include "app/QuillmereApp.h"
#include "bench/BenchTiming.h"
#include "models/app/AccentStore.h"
#include "models/app/AppModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/web/WebEngineModule.h"

namespace {

using namespace std::chrono_literals;
using quillmere::bench::millisecondsSince;
using quillmere::bench::quantile;
using quillmere::bench::SteadyClock;

// Turns the event loop until each window has drawn a frame; false when one
// did not within the limit.
bool awaitFrames(const std::vector<QQuickWindow*>& windows) {
  size_t drawn = 0;
  std::vector<QMetaObject::Connection> connections;
  for (QQuickWindow* window : windows) {
    window->update();
    connections.push_back(QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { ++drawn; },
                                           Qt::SingleShotConnection));
  }
  bool ok = quillmere::testing::waitUntil([&] { return drawn >= windows.size(); }, 5s);
  for (auto& connection : connections) QObject::disconnect(connection);
  return ok;
}

void print(const char* what, const std::vector<double>& figures, const char* goal) {
  std::printf("%-52s median %7.2f ms   worst %7.2f ms   (goal %s, %zu runs)\n", what, quantile(figures, 0.5),
              quantile(figures, 1.0), goal, figures.size());
}

}  // namespace

int main(int argc, char** argv) {
  quillmere::testing::prepareHeadlessEnvironment();
  quillmere::WebEngineModule::prepareApplication();
  QApplication application(argc, argv);
  quillmere::testing::ScopedHome home;
  quillmere::AppModelOptions options;
  options.demo = true;
  options.directory = home.home() / "data";
  quillmere::QuillmereApp app(options, quillmere::LaunchSteps{});
  awaitFrames({app.mainWindow()});
  quillmere::testing::processEventsFor(500ms);  // the demo mail is in

  std::vector<double> opening;
  for (int run = 0; run < 12; ++run) {
    auto start = SteadyClock::now();
    app.showSettings();
    QQuickWindow* window = app.settingsWindow();
    if (!window || !awaitFrames({window})) {
      std::fprintf(stderr, "The settings window drew no frame.\n");
      return 1;
    }
    opening.push_back(millisecondsSince(start));
    window->close();
    quillmere::testing::processEventsFor(50ms);
  }

  app.showSettings();
  QQuickWindow* settings = app.settingsWindow();
  awaitFrames({settings});
  std::vector<double> switching;
  for (int round = 0; round < 4; ++round) {
    for (int tab : {1, 2, 3, 4, 5, 6, 7, 8, 0}) {
      auto start = SteadyClock::now();
      settings->setProperty("currentIndex", tab);
      awaitFrames({settings});
      switching.push_back(millisecondsSince(start));
    }
  }

  using Kind = quillmere::AccentChoice::Kind;
  std::vector<double> retinting, bound;
  int step = 0;
  for (Kind kind : {Kind::blue, Kind::teal, Kind::graphite, Kind::pink, Kind::green, Kind::ember}) {
    for (int twice = 0; twice < 2; ++twice, ++step) {
      auto start = SteadyClock::now();
      quillmere::AccentStore::shared().setChoice(
          step % 2 ? quillmere::AccentChoice::named(kind) : quillmere::AccentChoice::custom(0x103050 + 0x101010 * step));
      bound.push_back(millisecondsSince(start));
      awaitFrames({app.mainWindow(), settings});
      retinting.push_back(millisecondsSince(start));
    }
  }

  print("open the settings window, nine panes, first frame", opening, "< 300 ms");
  print("switch tabs until the pane is drawn", switching, "< 16 ms");
  print("accent change: every binding follows", bound, "-");
  print("accent change: main and settings windows redrawn", retinting, "< 16 ms");
  return 0;
}
