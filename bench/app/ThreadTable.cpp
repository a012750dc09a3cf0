// The conversation table over 100,000 conversations (SampleConversations.h):
// building the rows with sections, with bundles too, and flat; and the
// table's update when one new conversation arrives at the top (build,
// compare and the one insertion).
//
// Usage: bench_ThreadTable
#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/app/SampleConversations.h"
#include "models/list/ThreadTable.h"
#include "models/list/ThreadTableModel.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

constexpr int kConversations = 100'000;
constexpr int kRuns = 15;
// A fixed clock: the sample's dates, the row options and the model's time all come from it, so the
// rows do not depend on the day the benchmark runs.
const Date kNow = Date::fromUnix(1'780'000'000);

void report(const char* name, const std::vector<double>& times) {
  std::printf("%-44s median %7.2f ms   p95 %7.2f ms   worst %7.2f ms\n", name, quantile(times, 0.5),
              quantile(times, 0.95), quantile(times, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffered, so each result shows as soon as it is printed, even through a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication application(argc, argv);
  const auto list = bench::sampleConversations(kConversations, kNow);
  const Calendar calendar("Europe/London", Calendar::kMonday, "en_GB");
  // Whole days between the last conversation and kNow, the fraction cut off: 200,000 s prints as
  // 2.
  std::printf("%d conversations from %s back\n", kConversations,
              std::to_string(static_cast<int>(kNow.secondsSince(list.back().date) / 86400)).c_str());

  struct Way {
    const char* name;
    bool sections;
    bool bundles;
  };
  for (const Way& way : {Way{"buildRows, sections", true, false}, Way{"buildRows, sections and bundles", true, true},
                         Way{"buildRows, flat", false, false}}) {
    std::vector<double> times;
    size_t rows = 0;
    for (int run = 0; run < kRuns; ++run) {
      // One pinned near the top and one deep in the list; the second index needs kConversations
      // above 90,000. The options hold only pointers to these sets, so both must outlive the
      // buildRows call.
      std::set<std::string> pinned = {list[500].id(), list[90'000].id()};
      std::set<std::string> expanded;
      RowBuildOptions options{way.sections, way.bundles, &pinned, &expanded, kNow, calendar};
      BundleMembership bundleOf;
      auto start = SteadyClock::now();
      // The temporary rows are destroyed at the end of this statement, so freeing them is part of
      // the measured time.
      rows = buildRows(list, options, bundleOf).size();
      times.push_back(millisecondsSince(start));
    }
    report(way.name, times);
    std::printf("  %zu rows\n", rows);
  }

  // One new conversation at the top of a table of 100,000.
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    // A new model for each run, so every apply starts from the same 100,000 conversations and not
    // from a list that already has the new one.
    ThreadTableModel table([] { return kNow; }, [calendar] { return calendar; });
    ThreadTable value;
    value.threads = std::make_shared<const std::vector<ThreadSummary>>(list);
    value.version = 1;
    table.update(value);
    auto longer = list;
    ThreadSummary fresh = list.front();
    fresh.threadKey = "<new@mail.example.com>";
    fresh.date = kNow.adding(-30);
    longer.insert(longer.begin(), fresh);
    // Copying the list and shifting it for the insertion end here, before the clock starts, so
    // only apply is timed.
    auto next = std::make_shared<const std::vector<ThreadSummary>>(std::move(longer));
    auto start = SteadyClock::now();
    table.apply(next);
    times.push_back(millisecondsSince(start));
  }
  report("apply of one insert into 100,000 rows", times);
  return 0;
}
