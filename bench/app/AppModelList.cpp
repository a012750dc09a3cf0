// The live list of the application model over a database of 100,000
// messages: applying a 300-row snapshot on the main thread; creating the
// model until its first list is applied; and, for single changes, commit to
// apply finished on the main thread, beside the store's own commit to
// delivery measured in the same run on a stream of its own.
//
// Usage: bench_AppModelList [folder]   (a mail.sqlite already there is reused)
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "models/AppModel.h"
#include "models/Background.h"
#include "store/Store.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kChanges = 200;

double millisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  testing::TempDir home("quillmere-bench");
  std::filesystem::path folder = bench::prepareAppDatabase(argc, argv, home);

  // Creation until the first list is applied.
  std::vector<double> firstLists;
  for (int run = 0; run < 5; ++run) {
    AppModelOptions options;
    options.directory = folder;
    auto start = SteadyClock::now();
    AppModel model(options);
    if (!testing::waitUntil([&] { return model.version() > 0; }, std::chrono::seconds(30))) {
      std::fprintf(stderr, "no list arrived\n");
      return 1;
    }
    firstLists.push_back(millisecondsSince(start));
  }
  Background::waitUntilIdle(std::chrono::seconds(30));
  std::printf("model creation until the first list is applied (100,000 messages): median %.1f ms, first %.1f ms "
              "(goal < 300 ms)\n",
              quantile(firstLists, 0.5), firstLists.front());

  AppModelOptions options;
  options.directory = folder;
  AppModel model(options);
  if (!testing::waitUntil([&] { return model.version() > 0; }, std::chrono::seconds(30))) return 1;

  // apply() of 300-row snapshots that differ from the list shown.
  Store::Snapshot a = *model.store()->observe(model.threadQuery()).next();
  Store::Snapshot b = a;
  std::reverse(b.threads.begin(), b.threads.end());
  std::vector<double> applies;
  for (int i = 0; i < 200; ++i) {
    auto start = SteadyClock::now();
    model.apply(i % 2 ? a : b);
    applies.push_back(millisecondsSince(start));
  }
  std::printf("apply of a %zu-row snapshot: p50 %.3f ms, p95 %.3f ms (goal < 2 ms)\n", a.threads.size(),
              quantile(applies, 0.5), quantile(applies, 0.95));

  // Commit to apply finished, with the store's own delivery beside it.
  auto store = model.store();
  std::vector<std::int64_t> inboxRows = store->writer().read([](sql::Connection& c) {
    return c.all<std::int64_t>("SELECT m.id FROM message m JOIN folder f ON f.id = m.folderId WHERE f.role = 'inbox' "
                               "ORDER BY m.date DESC LIMIT 300",
                               [](const sql::Row& row) { return row.int64(0); });
  });
  auto own = store->observe(model.threadQuery());
  own.next();
  std::mutex lock;
  SteadyClock::time_point ownDelivered;
  std::atomic<bool> stop = false;
  std::thread reader([&] {
    while (!stop) {
      auto value = own.next(std::chrono::milliseconds(100));
      if (!value) continue;
      std::lock_guard guard(lock);
      ownDelivered = SteadyClock::now();
    }
  });
  std::mt19937 random(3);
  std::vector<double> toApply, toDelivery, hops;
  for (int i = 0; i < kChanges; ++i) {
    auto row = inboxRows[random() % inboxRows.size()];
    bool seen = store->writer().read([&](sql::Connection& c) { return *c.int64("SELECT seen FROM message WHERE id = ?", row); }) == 0;
    auto version = model.version();
    auto committed = SteadyClock::now();
    store->setSeen(seen, {row});
    if (!testing::waitUntil([&] { return model.version() != version; }, std::chrono::seconds(3))) continue;
    toApply.push_back(millisecondsSince(committed));
    testing::waitUntil([&] {
      std::lock_guard guard(lock);
      return ownDelivered > committed;
    }, std::chrono::seconds(3));
    std::lock_guard guard(lock);
    if (ownDelivered <= committed) continue;
    toDelivery.push_back(std::chrono::duration<double, std::milli>(ownDelivered - committed).count());
    hops.push_back(toApply.back() - toDelivery.back());
  }
  stop = true;
  reader.join();
  std::printf("commit to apply finished on the main thread (%zu changes): p50 %.1f ms, p95 %.1f ms\n", toApply.size(),
              quantile(toApply, 0.5), quantile(toApply, 0.95));
  std::printf("commit to the store's own delivery, same changes: p50 %.1f ms, p95 %.1f ms\n",
              quantile(toDelivery, 0.5), quantile(toDelivery, 0.95));
  std::printf("the hop to the main thread and apply, per change: p50 %.1f ms, p95 %.1f ms (goal < 5 ms)\n",
              quantile(hops, 0.5), quantile(hops, 0.95));
  return 0;
}
