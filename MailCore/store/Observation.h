#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "platform/Stream.h"
#include "store/sql/Database.h"
#include "store/sql/DatabaseError.h"

namespace quillmere {

// Makes the connection's statements fail with SQLITE_INTERRUPT once stop is
// requested, for as long as it lives: a computation nobody waits for any
// more ends within a few thousand virtual-machine steps.
class InterruptOnStop {
 public:
  InterruptOnStop(sql::Connection& connection, const std::stop_token& stop) : connection_(connection), stop_(stop) {
    sqlite3_progress_handler(connection_.handle(), kSteps, &InterruptOnStop::check, this);
  }
  ~InterruptOnStop() { sqlite3_progress_handler(connection_.handle(), 0, nullptr, nullptr); }
  InterruptOnStop(const InterruptOnStop&) = delete;
  InterruptOnStop& operator=(const InterruptOnStop&) = delete;

 private:
  static constexpr int kSteps = 1000;
  static int check(void* self) { return static_cast<InterruptOnStop*>(self)->stop_.stop_requested() ? 1 : 0; }
  sql::Connection& connection_;
  std::stop_token stop_;
};

// A live value of the database (store-internal): computed once at the start
// and again after every committed write that changed a table the last
// computation read; a value equal to the last one delivered is dropped.
// Each computation is one read on the stream's own thread. compute adds to
// its second argument the tables of earlier reads it reused instead of
// reading them, which are then watched as if read. The stream keeps the
// database alive; cancelling or dropping it interrupts the computation
// under way and joins the thread.
template <class T>
Stream<T> observeValue(std::shared_ptr<sql::Database> database,
                       std::function<T(sql::Connection&, std::set<std::string>& reusedTables)> compute) {
  return Stream<T>::run([database, compute = std::move(compute)](typename Stream<T>::Producer out, std::stop_token stop) {
    struct Watch {
      std::mutex lock;
      std::condition_variable_any wake;
      std::set<std::string> tablesRead;
      std::set<std::string> changedSinceStart;  // by commits since the current computation began
      bool dirty = true;
    };
    auto watch = std::make_shared<Watch>();
    auto intersects = [](const std::set<std::string>& a, const std::set<std::string>& b) {
      return std::any_of(a.begin(), a.end(), [&](const std::string& table) { return b.count(table) > 0; });
    };
    auto token = database->addCommitObserver([watch, intersects](const std::set<std::string>& changed) {
      std::lock_guard guard(watch->lock);
      watch->changedSinceStart.insert(changed.begin(), changed.end());
      if (intersects(watch->tablesRead, changed)) {
        watch->dirty = true;
        watch->wake.notify_all();
      }
    });
    struct Unregister {
      sql::Database& database;
      std::uint64_t token;
      ~Unregister() { database.removeCommitObserver(token); }
    } unregister{*database, token};

    std::optional<T> last;
    while (true) {
      {
        std::unique_lock guard(watch->lock);
        if (!watch->wake.wait(guard, stop, [&] { return watch->dirty; })) return;
        watch->dirty = false;
        watch->changedSinceStart.clear();
      }
      // Cancelled before its turn came (a newer query replaced it at once):
      // nothing is computed for nobody.
      if (stop.stop_requested()) return;
      std::set<std::string> read, reused;
      std::optional<T> computed;
      try {
        computed.emplace(database->trackedRead(
            [&](sql::Connection& c) {
              InterruptOnStop interrupt(c, stop);
              return compute(c, reused);
            },
            read));
      } catch (const sql::DatabaseError&) {
        if (stop.stop_requested()) return;
        throw;
      }
      T value = std::move(*computed);
      read.insert(reused.begin(), reused.end());
      {
        std::lock_guard guard(watch->lock);
        watch->tablesRead = read;
        // A commit that landed while computing may not be in this value.
        if (intersects(read, watch->changedSinceStart)) watch->dirty = true;
      }
      if (last && *last == value) continue;
      last = value;
      if (!out.yield(std::move(value))) return;
    }
  });
}

}  // namespace quillmere
