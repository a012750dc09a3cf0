// The Today brief over a database of 100,000 messages: Brief::compute as
// the worker runs it, and AppModel::refreshBrief from the call until the
// brief is delivered on the main thread, with the main thread's own share
// (the call itself).
//
// Usage: bench_AppModelBrief [folder]   (a mail.sqlite already there is reused)
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/app/Brief.h"
#include "store/Store.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

constexpr int kRuns = 20;

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  testing::TempDir home("quillmere-bench");
  std::filesystem::path folder = bench::prepareAppDatabase(argc, argv, home);

  {
    Store store(folder / "mail.sqlite");
    std::vector<double> computes;
    Brief brief;
    for (int run = 0; run < kRuns; ++run) {
      auto start = SteadyClock::now();
      brief = Brief::compute(store, std::nullopt, Date::now());
      computes.push_back(millisecondsSince(start));
    }
    std::printf("Brief::compute over 100,000 messages (%d runs; %d needing you, %d waiting): first %.1f ms, "
                "median %.1f ms, max %.1f ms (goal < 100 ms, off the main thread)\n",
                kRuns, brief.needsYouCount, brief.waitingCount, computes.front(), quantile(computes, 0.5),
                quantile(computes, 1));
  }

  AppModelOptions options;
  options.directory = folder;
  AppModel model(options);
  if (!testing::waitUntil([&] { return model.version() > 0; }, std::chrono::seconds(30))) {
    std::fprintf(stderr, "no list arrived\n");
    return 1;
  }
  int delivered = 0;
  QObject::connect(&model, &AppModel::briefChanged, [&] { ++delivered; });
  std::vector<double> calls, deliveries;
  for (int run = 0; run < kRuns; ++run) {
    // A fresh brief each time, so that every delivery is an assignment.
    model.setAccountFilter(run % 2 ? std::optional<std::string>("acct-1") : std::nullopt);
    int before = delivered;
    auto start = SteadyClock::now();
    model.refreshBrief();
    calls.push_back(millisecondsSince(start));
    if (!testing::waitUntil([&] { return delivered != before; }, std::chrono::seconds(30))) {
      std::fprintf(stderr, "no brief arrived\n");
      return 1;
    }
    deliveries.push_back(millisecondsSince(start));
  }
  Background::waitUntilIdle(std::chrono::seconds(30));
  std::printf("refreshBrief: main thread %.3f ms p50, %.3f ms max; until delivered on the main thread %.1f ms p50, "
              "%.1f ms p95\n",
              quantile(calls, 0.5), quantile(calls, 1), quantile(deliveries, 0.5), quantile(deliveries, 0.95));
  return 0;
}
