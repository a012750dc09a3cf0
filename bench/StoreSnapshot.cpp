// Live snapshots on a generated store of 100,000 messages: the time from a
// commit to the delivery of the new snapshot (computation included), p50 and
// p95, and the statements that take the most time in a computation.
//
// Usage: bench_StoreSnapshot [store-file]   (an existing file is reused)
#include <sqlite3.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/Store.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kChanges = 40;

struct Profile {
  std::mutex lock;
  std::map<std::string, double> milliseconds;
};

int profileStatement(unsigned, void* context, void* statement, void* nanoseconds) {
  auto* profile = static_cast<Profile*>(context);
  std::string text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (text.size() > 160) text = text.substr(0, 160) + "...";
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::lock_guard guard(profile->lock);
  profile->milliseconds[text] += static_cast<double>(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  testing::TempDir dir("quillmere-bench");
  std::filesystem::path file = argc > 1 ? std::filesystem::path(argv[1]) : dir / "mail.sqlite";
  if (!std::filesystem::exists(file)) {
    Store store(file);
    testing::MailGenerator::populate(store, 100'000);
  }
  Store store(file);
  store.setClock([] { return Date::fromUnix(1'700'000'000); });
  std::vector<std::int64_t> inboxRows = store.writer().read([](sql::Connection& c) {
    return c.all<std::int64_t>("SELECT m.id FROM message m JOIN folder f ON f.id = m.folderId WHERE f.role = 'inbox' "
                               "ORDER BY m.date DESC LIMIT 2000",
                               [](const sql::Row& row) { return row.int64(0); });
  });
  ThreadQuery inbox(ThreadQuery::Scope::role(FolderRole::inbox), std::nullopt, false, SearchQuery(), std::nullopt, 300);

  // Trace every pooled reader: hold them all at once, so each computation
  // of the observation below is profiled whichever reader it takes.
  Profile profile;
  auto traceReaders = [&](bool on) {
    std::barrier allHeld(static_cast<std::ptrdiff_t>(sql::Database::kMaxReaders));
    std::vector<std::thread> holders;
    for (size_t i = 0; i < sql::Database::kMaxReaders; ++i) {
      holders.emplace_back([&] {
        store.writer().read([&](sql::Connection& c) {
          sqlite3_trace_v2(c.handle(), on ? SQLITE_TRACE_PROFILE : 0, on ? profileStatement : nullptr, on ? &profile : nullptr);
          allHeld.arrive_and_wait();
        });
      });
    }
    for (auto& holder : holders) holder.join();
  };
  traceReaders(true);

  auto stream = store.observe(inbox);
  stream.next();
  std::mt19937 random(3);
  std::vector<double> ms;
  for (int i = 0; i < kChanges; ++i) {
    auto row = inboxRows[random() % inboxRows.size()];
    bool seen = store.writer().read([&](sql::Connection& c) { return *c.int64("SELECT seen FROM message WHERE id = ?", row); }) == 0;
    auto committed = SteadyClock::now();
    store.setSeen(seen, {row});
    auto delivered = stream.next(std::chrono::seconds(3));
    if (!delivered) continue;  // the change did not alter anything shown
    ms.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - committed).count());
  }
  traceReaders(false);
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
  std::printf("commit to delivered snapshot (%zu changes): p50 %.1f ms, p95 %.1f ms (goal: p50 under 25 ms, p95 under 50 ms)\n", ms.size(), at(0.5), at(0.95));

  std::vector<std::pair<double, std::string>> top;
  double total = 0;
  for (const auto& [text, time] : profile.milliseconds) {
    top.emplace_back(time, text);
    total += time;
  }
  std::sort(top.rbegin(), top.rend());
  // The first value and one computation per change (delivered or not).
  const double computations = kChanges + 1;
  std::printf("one computation, on average: %.1f ms in statements; the costliest:\n", total / computations);
  for (size_t i = 0; i < std::min<size_t>(6, top.size()); ++i) {
    std::printf("  %7.1f ms  %s\n", top[i].first / computations, top[i].second.c_str());
  }
}
