// The composer's bottom bar, median of several runs: checking a To field of
// 5,000 entries before sending; attaching a 24 MB file (the whole pick runs
// on the main thread, so its length is the longest stall); and opening the
// send-later panel until its first frame is drawn (the composer full in an
// offscreen window). Goals: 50 ms, 150 ms and 50 ms.
//
// Usage: bench_ComposerSending
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/app/ComposerWindow.h"
#include "models/app/AppModel.h"
#include "models/composer/ComposerFields.h"
#include "models/composer/ComposerHost.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/QuickItems.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

using bench::median;
using bench::millisecondsSince;

using testing::itemNamed;

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QGuiApplication application(argc, argv);
  testing::ScopedHome home;

  // Checking the recipients: every entry sound, so each is counted and none parsed twice.
  std::string to;
  for (int i = 0; i < 5000; ++i) to += "Person " + std::to_string(i) + " <person" + std::to_string(i) + "@example.com>, ";
  std::vector<double> checks;
  for (int run = 0; run < 15; ++run) {
    const auto start = SteadyClock::now();
    auto problem = ComposerFields::recipientProblem(to, "", "");
    checks.push_back(millisecondsSince(start));
    if (problem) {
      std::fprintf(stderr, "unexpected problem: %s\n", problem->c_str());
      return 1;
    }
  }
  std::printf("%-58s %8.3f ms  (goal 50 ms)\n", "check a To of 5,000 entries", median(checks));

  AppModelOptions options;
  options.directory = home.home() / "data";
  AppModel model(options);
  testing::addTestAccount(*model.store(), "acct", "me@example.com");
  model.reload(false);
  if (!testing::waitUntil([&] { return !model.accounts().empty(); })) {
    std::fprintf(stderr, "the account did not arrive\n");
    return 1;
  }

  bench::ComposerWindow composer(model, "ComposerSlot { anchors.fill: parent; model: parent.model; style: \"full\" }",
                                 QSize(900, 760));
  QQuickItem* root = composer.root();
  if (!root) return 1;
  QQuickWindow& window = composer.window();
  model.newMessage();
  ComposerView* view = ComposerHost::of(&model)->composer();
  if (!view || !testing::waitUntil([&] { return itemNamed(root, QStringLiteral("laterMenu")) != nullptr; })) {
    std::fprintf(stderr, "the composer did not open\n");
    return 1;
  }

  // Attaching: 24 MB, read whole on the main thread.
  const auto file = home.home() / "big.bin";
  {
    std::string bytes(24'000'000, 'q');
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // The first run is the one a person meets: later ones may get the buffer
  // the allocator kept from the run before, already paged in. So the p95
  // and the first are printed beside the median.
  std::vector<double> attaches, attachCPU;
  for (int run = 0; run < 12; ++run) {
    const double cpuStart = bench::threadCPUMilliseconds();
    const auto start = SteadyClock::now();
    view->attachPaths({file});
    attaches.push_back(millisecondsSince(start));
    attachCPU.push_back(bench::threadCPUMilliseconds() - cpuStart);
    if (view->attachmentCount() != 1) {
      std::fprintf(stderr, "the file was not attached\n");
      return 1;
    }
    view->removeAttachment(0);
  }
  std::printf("%-58s %8.3f ms, p95 %.3f ms, first %.3f ms  (goal 150 ms); main-thread CPU median %.3f ms, p95 %.3f ms "
              "(load average %s)\n",
              "attach a 24 MB file (main-thread stall)", median(attaches), bench::quantile(attaches, 0.95), attaches.front(),
              median(attachCPU), bench::quantile(attachCPU, 0.95), bench::loadAverage().c_str());

  // Opening the panel, until the window has drawn it.
  std::vector<double> opens;
  for (int run = 0; run < 15; ++run) {
    view->setShowsSchedulePicker(false);
    testing::waitUntil([&] {
      QQuickItem* panel = itemNamed(window.contentItem(), QStringLiteral("schedulePanel"));
      return !panel || !panel->isVisible();
    });
    bool drawn = false;
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
    const auto start = SteadyClock::now();
    view->chooseSendTime();
    const bool shown = testing::waitUntil([&] {
      QQuickItem* panel = itemNamed(window.contentItem(), QStringLiteral("schedulePanel"));
      return drawn && panel && panel->isVisible();
    });
    opens.push_back(millisecondsSince(start));
    QObject::disconnect(connection);
    if (!shown) {
      std::fprintf(stderr, "the panel did not open\n");
      return 1;
    }
  }
  std::printf("%-58s %8.3f ms  (goal 50 ms)\n", "open the send-later panel until drawn", median(opens));
  model.setComposer(std::nullopt);
  return 0;
}
