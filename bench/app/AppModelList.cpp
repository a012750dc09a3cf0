// The live list of the application model over a database of 100,000
// messages: applying a 300-row snapshot on the main thread; creating the
// model until its first list is applied; and, for conversations of the list
// marked read or unread, commit to apply finished on the main thread, beside
// the store's own commit to delivery of the same computation.
//
// Usage: bench_AppModelList [folder]   (a mail.sqlite already there is reused)
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/base/StreamBridge.h"
#include "store/Store.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

constexpr int kChanges = 200;

// Turns the event loop until `done` holds, waking only for events: true
// once it holds, false after a second without it.
bool applied(const std::function<bool()>& done) {
  QTimer guard;
  guard.setSingleShot(true);
  guard.start(1000);
  while (!done() && guard.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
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

  std::shared_ptr<Store> store;
  ThreadQuery query;
  {
    AppModelOptions options;
    options.directory = folder;
    AppModel model(options);
    // All of the inbox, so that every change below touches the list.
    model.setInboxSplit(InboxSplit::all);
    if (!testing::waitUntil([&] { return model.version() > 0; }, std::chrono::seconds(30))) return 1;
    store = model.store();
    query = model.threadQuery();

    // apply() of 300-row snapshots that differ from the list shown.
    Store::Snapshot a = *store->observe(query).next();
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
  }
  Background::waitUntilIdle(std::chrono::seconds(30));

  // Commit to apply finished on the main thread, through the bridge the
  // model's observation uses, fed from the store's stream by a thread that
  // stamps each delivery: the store's own figure and the hop come from the
  // same computation. The receiving model has no account, so no observation
  // of its own competes.
  testing::TempDir bareFolder("quillmere-bench-bare");
  AppModelOptions bare;
  bare.directory = bareFolder.path();
  AppModel receiver(bare);
  auto [bridged, producer] = Stream<Store::Snapshot>::make();
  auto source = store->observe(query);
  std::atomic<SteadyClock::rep> deliveredAt = 0;
  std::atomic<bool> stop = false;
  std::thread forwarder([&, producer = producer] {
    while (!stop) {
      auto value = source.next(std::chrono::milliseconds(100));
      if (!value) continue;
      deliveredAt = SteadyClock::now().time_since_epoch().count();
      producer.yield(std::move(*value));
    }
  });
  StreamBridge<Store::Snapshot> bridge;
  int appliedCount = 0;
  SteadyClock::time_point appliedAt;
  bridge.follow(&receiver, std::move(bridged), [&](Store::Snapshot snapshot) {
    receiver.apply(snapshot);
    appliedAt = SteadyClock::now();
    ++appliedCount;
  });
  if (!testing::waitUntil([&] { return appliedCount > 0; }, std::chrono::seconds(30))) return 1;

  std::mt19937 random(3);
  std::vector<double> toApply, toDelivery, hops;
  for (int i = 0; i < kChanges; ++i) {
    // A whole conversation read or unread, so that its row changes.
    const ThreadSummary thread = receiver.threads()[random() % receiver.threads().size()];
    auto rows = store->messageRowIDs(thread.accountID, thread.threadKey, FolderRole::inbox);
    int before = appliedCount;
    auto committed = SteadyClock::now();
    store->setSeen(thread.isUnread, rows);
    if (!applied([&] { return appliedCount != before; })) continue;
    SteadyClock::time_point delivered{SteadyClock::duration(deliveredAt.load())};
    toDelivery.push_back(std::chrono::duration<double, std::milli>(delivered - committed).count());
    toApply.push_back(std::chrono::duration<double, std::milli>(appliedAt - committed).count());
    hops.push_back(std::chrono::duration<double, std::milli>(appliedAt - delivered).count());
  }
  bridge.cancel();
  stop = true;
  forwarder.join();
  std::printf("commit to apply finished on the main thread (%zu changes): p50 %.1f ms, p95 %.1f ms\n", toApply.size(),
              quantile(toApply, 0.5), quantile(toApply, 0.95));
  std::printf("commit to the store's delivery, same computations: p50 %.1f ms, p95 %.1f ms\n",
              quantile(toDelivery, 0.5), quantile(toDelivery, 0.95));
  std::printf("delivery to apply finished (the hop to the main thread and apply): p50 %.2f ms, p95 %.2f ms "
              "(goal < 5 ms)\n",
              quantile(hops, 0.5), quantile(hops, 0.95));
  return 0;
}
