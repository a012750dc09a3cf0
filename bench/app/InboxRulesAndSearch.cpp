// Inbox rules and the desktop's search over a generated mailbox: running
// 20 rules over the inbox's newest 5,000 messages; indexing 50,000 messages
// for the desktop's search (total time, and the longest the main thread's
// event loop went without turning meanwhile); and search-provider queries
// on that index.
//
// Usage: bench_InboxRulesAndSearch [folder]   (a mail.sqlite already there is reused)
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/BenchTiming.h"
#include "desktop/SearchIndex.h"
#include "desktop/SearchProvider.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/app/SpotlightIndexer.h"
#include "store/Store.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

constexpr int kMessages = 56'000;  // about 50,000 outside trash and junk
constexpr int kIndexGoal = 50'000;

MailRule rule(int number, const std::string& word, MailRule::Action action) {
  return MailRule::make("Rule " + std::to_string(number),
                        {MailRule::Condition::make(MailRule::Field::subject, MailRule::Match::contains, word)},
                        {action});
}

// Times every event the main thread delivers, so that a stall can be told
// apart from the machine not giving the thread its turn.
class TimedApplication : public QCoreApplication {
 public:
  using QCoreApplication::QCoreApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    auto start = SteadyClock::now();
    bool handled = QCoreApplication::notify(receiver, event);
    if (measuring) longestEvent = std::max(longestEvent, millisecondsSince(start));
    return handled;
  }
  bool measuring = false;
  double longestEvent = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  TimedApplication application(argc, argv);
  testing::TempDir home("quillmere-bench");
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : home / "data";
  if (!std::filesystem::exists(folder / "mail.sqlite")) {
    Store store(folder / "mail.sqlite");
    testing::MailGenerator::populate(store, kMessages, 42, 1);
    for (auto account : store.accounts()) {
      account.imapHost = "127.0.0.1";  // a closed port: the session fails at once
      account.imapPort = 1;
      store.saveAccount(account);
    }
  }
  std::filesystem::remove(folder / SearchIndex::kFileName);

  // The indexer's 20 seconds between runs pass on a clock of our own.
  auto offset = std::make_shared<std::atomic<double>>(0);
  AppModelOptions options;
  options.directory = folder;
  options.clock = [offset] { return Date::now().adding(offset->load()); };
  options.searchIndex = std::make_shared<SearchIndex>(folder / SearchIndex::kFileName);
  AppModel model(options);
  model.persistentStore()->resetIndexed();
  testing::waitUntil([&] { return model.version() > 0; }, std::chrono::seconds(60));

  // Rules: 18 that match nothing, 2 that star what they match (the same
  // work on every run).
  std::vector<MailRule> rules;
  for (int i = 0; i < 18; ++i) rules.push_back(rule(i, "nothing-" + std::to_string(i), MailRule::Action::markRead));
  rules.push_back(rule(18, testing::MailGenerator::commonWord(), MailRule::Action::star));
  rules.push_back(rule(19, testing::MailGenerator::rareWord(), MailRule::Action::star));
  model.setRules(rules);
  auto candidates = model.store()->inboxRuleCandidates(5000).size();
  std::vector<double> ruleRuns;
  int matched = 0;
  for (int run = 0; run < 7; ++run) {
    auto start = SteadyClock::now();
    matched = model.applyRulesToInbox();
    ruleRuns.push_back(millisecondsSince(start));
  }
  std::printf("applyRulesToInbox, %zu inbox messages, 20 rules (%d matched): median %.1f ms, slowest %.1f ms "
              "(goal < 500 ms)\n",
              candidates, matched, quantile(ruleRuns, 0.5), *std::max_element(ruleRuns.begin(), ruleRuns.end()));

  // Indexing: runs one after the other until 50,000 are in, while a timer
  // on the main thread measures the longest gap between its turns.
  SpotlightIndexer& indexer = model.spotlightIndexer();
  int indexed = 0, lastRun = -1;
  QObject::connect(&indexer, &SpotlightIndexer::runFinished, [&](int count) {
    indexed += count;
    lastRun = count;
  });
  double longestGap = 0, longestRunCall = 0;
  auto lastTick = SteadyClock::now();
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, millisecondsSince(lastTick));
    lastTick = SteadyClock::now();
  });
  ticker.start();
  // The same measure with nothing to do, for the machine's own share of it.
  testing::processEventsFor(std::chrono::seconds(5));
  double idleGap = longestGap;
  longestGap = 0;
  lastTick = SteadyClock::now();
  application.measuring = true;
  auto start = SteadyClock::now();
  while (indexed < kIndexGoal && lastRun != 0) {
    offset->store(offset->load() + SpotlightIndexer::kSpacing + 1);
    auto call = SteadyClock::now();
    indexer.run(model.store());
    longestRunCall = std::max(longestRunCall, millisecondsSince(call));
    if (!testing::waitUntil([&] { return !indexer.isRunning(); }, std::chrono::seconds(120))) {
      std::fprintf(stderr, "a run did not end\n");
      return 1;
    }
  }
  double total = millisecondsSince(start);
  ticker.stop();
  application.measuring = false;
  std::printf("indexing %d messages: %.0f ms in all (%.0f messages a second); longest main-thread stall %.1f ms "
              "(%.1f ms over 5 s with nothing to do), longest main-thread event %.1f ms, longest run() call %.2f ms "
              "(goal < 16 ms)\n",
              indexed, total, indexed / (total / 1000), longestGap, idleGap, application.longestEvent, longestRunCall);

  // Queries as GNOME Shell makes them: the result set, then the metas of
  // the first five.
  SearchProvider provider(options.searchIndex, {}, {});
  const std::vector<QStringList> queries = {
      {"meeting"}, {"meet"}, {"zeppelin"}, {"olivia"}, {"olivia", "meeting"}, {"ze"}, {"hart"},
      {"m"}, {"project", "update"}, {"\"quoted\"", "NEAR(x"},
  };
  std::vector<double> times;
  std::vector<std::vector<double>> timesPerQuery(queries.size());
  for (int round = 0; round < 30; ++round) {
    for (size_t q = 0; q < queries.size(); ++q) {
      auto begin = SteadyClock::now();
      QStringList found = provider.GetInitialResultSet(queries[q]);
      provider.GetResultMetas(found.mid(0, 5));
      times.push_back(millisecondsSince(begin));
      timesPerQuery[q].push_back(times.back());
    }
  }
  std::printf("search-provider query and metas on %zu items: p50 %.2f ms, p95 %.2f ms, slowest %.2f ms "
              "(goal p95 < 50 ms; load average %s)\n",
              options.searchIndex->count(), quantile(times, 0.5), quantile(times, 0.95),
              *std::max_element(times.begin(), times.end()), bench::loadAverage().c_str());
  // Each query beside the others: a rare word is the floor of a prefix that
  // most of the items hold (one letter typed).
  for (size_t q = 0; q < queries.size(); ++q) {
    std::printf("  %-24s p50 %7.2f ms, p95 %7.2f ms\n", qPrintable(queries[q].join(QLatin1Char(' '))),
                quantile(timesPerQuery[q], 0.5), quantile(timesPerQuery[q], 0.95));
  }
  Background::waitUntilIdle(std::chrono::seconds(30));
  return 0;
}
