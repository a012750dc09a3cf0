// The subscriptions view's load and the date found for Calendar:
//   - AppModel::loadSubscriptions over a 100,000-message store: the main
//     thread's time in the call and the time until the senders are shown
//     (the read runs off the main thread);
//   - eventSuggestion over a message of 4000 characters, its date near the
//     end, and over a 1 MB body (only its first 4000 characters are read).
//
// Usage: bench_SubscriptionsAndDates [DATA-FOLDER]
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/app/EventSuggestion.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

constexpr int kLoads = 20;
constexpr int kSuggestions = 500;

// Prose with numbers that are no dates, `length` bytes of it, then a date.
MessageDetail letter(size_t length) {
  MessageDetail message;
  const std::string filler =
      "Thanks for the 3 drafts and the 12 notes from room 101; version 2.4.1 is out, 40% done. ";
  while (message.text.size() < length - 40) message.text += filler;
  message.text.resize(length - 40);
  message.text += " See you on 14 March 2031 at 3pm.";
  return message;
}

std::vector<double> suggestionTimes(const MessageDetail& message, const Calendar& calendar, Date now) {
  const std::vector<MessageDetail> messages = {message};
  std::vector<double> times;
  for (int i = 0; i < kSuggestions; ++i) {
    auto start = SteadyClock::now();
    auto found = eventSuggestion(messages, now, calendar);
    times.push_back(millisecondsSince(start));
    if (!found && message.text.size() < 5000) std::fprintf(stderr, "no date found\n");
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  testing::TempDir home("quillmere-bench");
  const auto folder = bench::prepareAppDatabase(argc, argv, home);

  // The model's load: the main thread's share of each call, and the time
  // until the first list arrived (later loads bring an equal list, which is
  // not announced). Then the read the load runs, timed on a worker thread.
  std::vector<double> calls, reads;
  double firstLoad = 0;
  size_t senders = 0;
  {
    AppModelOptions options;
    options.directory = folder;
    AppModel model(options);
    bool loaded = false;
    QObject::connect(&model.mailingLists(), &MailingLists::subscriptionsChanged, [&] { loaded = true; });
    auto start = SteadyClock::now();
    for (int run = 0; run < kLoads; ++run) {
      auto call = SteadyClock::now();
      model.loadSubscriptions();
      calls.push_back(millisecondsSince(call));
    }
    if (!testing::waitUntil([&] { return loaded; }, std::chrono::seconds(60))) {
      std::fprintf(stderr, "the senders never came\n");
      return 1;
    }
    firstLoad = millisecondsSince(start);
    senders = model.subscriptions().size();
    auto store = model.store();
    for (int run = 0; run < kLoads; ++run) {
      std::thread worker([&] {
        auto read = SteadyClock::now();
        store->subscriptions();
        reads.push_back(millisecondsSince(read));
      });
      worker.join();
    }
  }
  Background::waitUntilIdle(std::chrono::seconds(30));
  std::printf("loadSubscriptions on 100,000 messages (%zu senders): main thread p50 %.3f ms, max %.3f ms (%d calls); "
              "first list shown after %.1f ms with %d loads queued\n",
              senders, quantile(calls, 0.5), quantile(calls, 1), kLoads, firstLoad, kLoads);
  std::printf("its read off the main thread (%d runs): p50 %.1f ms, p95 %.1f ms (goal < 200 ms)\n", kLoads,
              quantile(reads, 0.5), quantile(reads, 0.95));

  const Calendar calendar("Europe/London", Calendar::kMonday, "en_GB");
  const Date now = Date::fromUnix(1'800'000'000);
  auto short4000 = suggestionTimes(letter(4000), calendar, now);
  // The first run also loads ICU's locale data.
  std::printf("eventSuggestion over 4000 characters (%d runs): p50 %.3f ms, p95 %.3f ms, max %.3f ms (goal < 5 ms)\n",
              kSuggestions, quantile(short4000, 0.5), quantile(short4000, 0.95), quantile(short4000, 1));
  auto long1MB = suggestionTimes(letter(1'000'000), calendar, now);
  std::printf("eventSuggestion over a 1 MB body: p50 %.3f ms, p95 %.3f ms\n", quantile(long1MB, 0.5),
              quantile(long1MB, 0.95));
  return 0;
}
