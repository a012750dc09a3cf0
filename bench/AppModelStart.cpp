// The application model's start over a database of 100,000 messages: from
// creation until the main phase, and 100,000 row-date texts.
//
// Usage: bench_AppModelStart [folder]   (a mail.sqlite already there is reused)
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/AppBenchDatabase.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/base/DateTexts.h"
#include "store/Store.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

using bench::median;
using bench::millisecondsSince;

}  // namespace

int main(int argc, char** argv) {
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  testing::TempDir home("quillmere-bench");
  // This moves HOME and XDG_CONFIG_HOME into the temporary folder, so it has to come before the
  // first model is created.
  std::filesystem::path folder = bench::prepareAppDatabase(argc, argv, home);

  std::vector<double> starts;
  // Each pass builds a new model over the same folder; the model is destroyed at the end of the
  // pass, after its time is taken.
  for (int run = 0; run < 5; ++run) {
    AppModelOptions options;
    options.directory = folder;
    auto start = SteadyClock::now();
    AppModel model(options);
    // No event loop runs between creation and this check, so the constructor itself must reach the
    // main phase.
    bool main = model.phase() == AppModel::Phase::main;
    starts.push_back(millisecondsSince(start));
    if (!main) {
      std::fprintf(stderr, "the model did not reach the main phase\n");
      return 1;
    }
  }
  // Background work left by the five models would otherwise compete with the date timing below.
  Background::waitUntilIdle(std::chrono::seconds(30));
  // median sorts its own copy, so front() is still the first run, not the fastest.
  std::printf("model creation until phase main (100,000 messages): median %.1f ms, first %.1f ms (goal < 300 ms)\n",
              median(starts), starts.front());

  const Calendar& calendar = userCalendar();
  Date now = Date::now();
  std::vector<double> rowDates;
  for (int run = 0; run < 5; ++run) {
    auto start = SteadyClock::now();
    size_t length = 0;
    // Steps of 97 s reach back 99,999 * 97 = 9,699,903 s, about 112 days. Summing the lengths
    // keeps the results in use.
    for (int i = 0; i < 100'000; ++i) length += formatRowDate(now.adding(-i * 97.0), now, calendar).size();
    rowDates.push_back(millisecondsSince(start));
    if (length == 0) return 1;
  }
  std::printf("100,000 formatRowDate calls over 110 days: median %.1f ms (goal < 100 ms)\n", median(rowDates));
  return 0;
}
