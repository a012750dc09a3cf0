#include "store/Observation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "store/sql/Database.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// A query that would run for minutes.
constexpr const char* kEndless =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000000000) SELECT COUNT(*) FROM n";

// A stream nobody waits for any more must not finish its computation first:
// each keystroke of a search drops the previous one's.
TEST(Observation, CancellingInterruptsTheComputationUnderWay) {
  quillmere::testing::TempDir dir;
  for (auto database : {sql::Database::openFile(dir / "mail.sqlite"), sql::Database::openInMemory()}) {
    std::atomic<bool> started = false;
    auto stream = observeValue<std::int64_t>(database, [&](sql::Connection& c, std::set<std::string>&) {
      started = true;
      return c.int64(kEndless).value_or(0);
    });
    while (!started) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    stream.cancel();
    { auto ended = std::move(stream); }  // joins the producer
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

    // The connection it used is fit for the next read.
    EXPECT_EQ(database->read([](sql::Connection& c) { return c.int64("SELECT 41 + 1"); }), 42);
  }
}

}  // namespace
}  // namespace quillmere
