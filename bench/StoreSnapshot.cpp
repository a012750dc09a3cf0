// Live snapshots on a generated store of 100,000 messages: the time from a
// commit to the delivery of the new snapshot (computation included), p50 and
// p95, and the statements that take the most time in one computation.
//
// Usage: bench_StoreSnapshot [store-file]   (an existing file is reused)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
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

  // Profile one computation: the observation's thread takes the pooled
  // reader that was used last, which is the one traced here.
  Profile profile;
  store.writer().read([&](sql::Connection& c) { sqlite3_trace_v2(c.handle(), SQLITE_TRACE_PROFILE, profileStatement, &profile); });
  {
    auto stream = store.observe(inbox);
    stream.next();
  }
  store.writer().read([&](sql::Connection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); });

  auto stream = store.observe(inbox);
  stream.next();
  std::mt19937 random(3);
  std::vector<double> ms;
  for (int i = 0; i < kChanges; ++i) {
    auto row = inboxRows[random() % inboxRows.size()];
    bool seen = store.writer().read([&](sql::Connection& c) { return *c.int64("SELECT seen FROM message WHERE id = ?", row); }) == 0;
    auto committed = SteadyClock::now();
    store.setSeen(seen, {row});
    auto delivered = stream.next(std::chrono::seconds(10));
    if (!delivered) continue;  // the change did not alter anything shown
    ms.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - committed).count());
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
  std::printf("commit to delivered snapshot (%zu changes): p50 %.1f ms, p95 %.1f ms (goal: under 100 ms)\n", ms.size(), at(0.5), at(0.95));

  std::vector<std::pair<double, std::string>> top;
  double total = 0;
  for (const auto& [text, time] : profile.milliseconds) {
    top.emplace_back(time, text);
    total += time;
  }
  std::sort(top.rbegin(), top.rend());
  std::printf("one computation: %.1f ms in statements; the costliest:\n", total);
  for (size_t i = 0; i < std::min<size_t>(5, top.size()); ++i) std::printf("  %7.1f ms  %s\n", top[i].first, top[i].second.c_str());
}
