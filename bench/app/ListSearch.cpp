// Typing a search into the list pane over a database of 100,000 messages:
// from each keystroke (the search text set, as the field does) until the
// conversation table holds the rows of the new list, p50 and p95, for a rare
// and a common word typed one letter at a time. Beside it, the share of one
// snapshot's computation spent on the reads that do not depend on the query
// (counts, the latest unread conversations, accounts, outbox): the snapshot
// computed whole against the list alone. And the word typed faster than
// snapshots come: from the last keystroke to its rows.
//
// Usage: bench_ListSearch [folder]   (a mail.sqlite already there is reused)
#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/list/ThreadListModel.h"
#include "store/Store.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

constexpr int kRuns = 5;

// One keystroke: the new text, then the loop until a snapshot of it is
// applied and the table has taken the new list. Milliseconds, or -1.
double keystroke(AppModel& model, ThreadListModel& pane, const std::string& text) {
  bool applied = false;
  auto connection = QObject::connect(&model, &AppModel::snapshotApplied, [&] { applied = true; });
  const auto start = SteadyClock::now();
  model.setSearchText(text);
  const bool arrived = testing::waitUntil([&] { return applied; }, std::chrono::seconds(30));
  QObject::disconnect(connection);
  if (!arrived) return -1;
  pane.redraw();  // what the pane's coalesced redraw does on the next turn
  return millisecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  testing::TempDir home("quillmere-bench");
  const std::filesystem::path folder = bench::prepareAppDatabase(argc, argv, home);

  AppModelOptions options;
  options.directory = folder;
  AppModel model(options);
  if (!testing::waitUntil([&] { return model.version() > 0; }, std::chrono::seconds(60))) {
    std::fprintf(stderr, "no list arrived\n");
    return 1;
  }
  Background::waitUntilIdle(std::chrono::seconds(30));
  ThreadListModel pane(&model);

  for (const std::string word : {testing::MailGenerator::rareWord(), testing::MailGenerator::commonWord()}) {
    std::vector<double> times;
    std::vector<std::vector<double>> byLength(word.size() + 1);
    size_t found = 0;
    for (int run = 0; run < kRuns; ++run) {
      for (size_t length = 1; length <= word.size(); ++length) {
        const double ms = keystroke(model, pane, word.substr(0, length));
        if (ms < 0) {
          std::fprintf(stderr, "no snapshot for \"%s\"\n", word.substr(0, length).c_str());
          return 1;
        }
        times.push_back(ms);
        byLength[length].push_back(ms);
      }
      found = model.threads().size();
      keystroke(model, pane, "");
    }
    std::printf("typing \"%s\" (%zu conversations found%s), keystroke to new rows in the table: p50 %.1f ms, "
                "p95 %.1f ms over %zu keystrokes (goal p95 < %d ms)\n",
                word.c_str(), found, model.isListComplete() ? "" : "+", quantile(times, 0.5), quantile(times, 0.95),
                times.size(), word == testing::MailGenerator::rareWord() ? 50 : 100);

    std::printf("  median by text:");
    for (size_t length = 1; length <= word.size(); ++length)
      std::printf(" \"%s\" %.1f", word.substr(0, length).c_str(), quantile(byLength[length], 0.5));
    std::printf(" ms\n");

    // The word typed faster than snapshots come: every letter before the
    // last at once, then the last one timed as above. The earlier letters'
    // computations are dropped, so only the last one's should count.
    std::vector<double> burst;
    for (int run = 0; run < kRuns; ++run) {
      for (size_t length = 1; length < word.size(); ++length) model.setSearchText(word.substr(0, length));
      burst.push_back(keystroke(model, pane, word));
      keystroke(model, pane, "");
    }
    std::printf("  typed at once: last keystroke to new rows p50 %.1f ms, max %.1f ms over %d runs\n",
                quantile(burst, 0.5), quantile(burst, 1.0), kRuns);

    // The same query's snapshot whole, against its list alone: after a
    // commit (to a table no list reads), so that every read is made, and
    // with none, so that the reads the query does not change are reused.
    model.setSearchText(word);
    const ThreadQuery query = model.threadQuery();
    auto snapshotTime = [&] {
      const auto start = SteadyClock::now();
      auto stream = model.store()->observe(query);
      stream.next();
      return millisecondsSince(start);
    };
    std::vector<double> whole, reused, list;
    for (int i = 0; i < 20; ++i) {
      model.store()->writer().write([](sql::Connection& c) {
        c.run("INSERT INTO rule (id, payload, sortOrder) VALUES ('bench', x'7B7D', 0)");
        c.run("DELETE FROM rule WHERE id = 'bench'");
      });
      whole.push_back(snapshotTime());
      reused.push_back(snapshotTime());
      const auto start = SteadyClock::now();
      model.store()->threads(query, model.now());
      list.push_back(millisecondsSince(start));
    }
    const double wholeMedian = quantile(whole, 0.5), listMedian = quantile(list, 0.5);
    std::printf("  one snapshot of \"%s\" after a commit: median %.1f ms, of which the list %.1f ms; the other reads "
                "(counts, latest unread, accounts, outbox) %.1f ms = %.0f%%; with them reused: median %.1f ms\n",
                word.c_str(), wholeMedian, listMedian, wholeMedian - listMedian,
                wholeMedian > 0 ? 100 * (wholeMedian - listMedian) / wholeMedian : 0.0, quantile(reused, 0.5));
    model.setSearchText("");
  }
  return 0;
}
