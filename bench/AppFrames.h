#pragma once
// Frames and figures of the benchmarks that draw the running application.

#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/BenchTiming.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere::bench {

// Asks the window for a frame and turns the event loop until one is
// swapped; false after five seconds without one.
inline bool awaitFrame(QQuickWindow* window) {
  bool drawn = false;
  auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
  window->update();
  const bool ok = testing::waitUntil([&] { return drawn; }, std::chrono::seconds(5));
  QObject::disconnect(connection);
  return ok;
}

// One line of milliseconds: median, 95th percentile and worst, with the goal.
inline void printFigures(const char* what, const std::vector<double>& figures, const char* goal) {
  std::printf("%-52s median %7.2f ms   p95 %7.2f ms   worst %7.2f ms   (goal %s, %zu runs)\n", what,
              quantile(figures, 0.5), quantile(figures, 0.95), quantile(figures, 1.0), goal, figures.size());
}

}  // namespace quillmere::bench
