#include "store/sql/Connection.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "store/sql/BusyTimeout.h"
#include "store/sql/SplitWrites.h"

namespace quillmere::sql {
namespace {

std::atomic<std::chrono::milliseconds::rep> busyMilliseconds{10000};

// A window of headers goes in 32 rows to a statement, each row changing a
// page of the table and one of each index. No statement of the engine's
// first pass and backfill of 10,000 messages went past 1 MB, nor one of
// the application's first sync of 100,000 past this.
constexpr int kStatementJournalInMemory = 4 * 1024 * 1024;

// Settings SQLite takes only before its first use in the process; should
// something else have started SQLite already, they are left as they are.
void configureSQLiteOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The memory statistics take one process-wide mutex on every allocation,
    // which the writer and the readers then queue on.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // A statement that may fail halfway (a unique key, a trigger) keeps the
    // pages it changes in a statement journal. Past the threshold that
    // journal goes to a temporary file and every later statement of the
    // transaction then writes its pages there with a system call each; with
    // SQLite's 64 KB a batch of inserted headers spent a third of its time
    // so. The journal takes the whole threshold from the heap in one block
    // for every statement that writes, however little it keeps.
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalInMemory);
    // Every page cache takes its pages one at a time as they are used.
    // SQLite's default hands each new cache twenty at once and writes into
    // all of them, and every temporary table a query sorts or groups in has
    // a cache of its own: a query that uses two pages of one paid for
    // twenty pages of fresh memory, the most of a short-lived process's
    // answer (the agent server's).
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    // Past the threshold all of it goes to the file in one write, longer
    // than SQLite's own file system takes at once.
    installSplitWrites();
  });
}

}  // namespace

void setBusyTimeout(std::chrono::milliseconds timeout) { busyMilliseconds = timeout.count(); }

std::chrono::milliseconds busyTimeout() { return std::chrono::milliseconds(busyMilliseconds.load()); }

Connection::Connection(const std::string& path, Access access) {
  configureSQLiteOnce();
  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  flags |= access == Access::readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  auto failOpen = [&](int code) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DatabaseError(code, message + " (" + path + ")");
  };
  if (int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr); code != SQLITE_OK) failOpen(code);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout().count()));
  // A commit by another connection empties this connection's page cache, so
  // one read after a change fetches every page it touches; the default 2 MB
  // cannot hold even one list computation over a large mailbox. Pages are
  // taken only as they are used.
  // Being the first statement, it reads the schema, so it is the one that
  // waits out another process's lock or finds a file that is no database;
  // either failure is the open's, or the next statement would wait again.
  if (int code = sqlite3_exec(db_, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr); code != SQLITE_OK) {
    failOpen(code);
  }
  sqlite3_set_authorizer(db_, &Connection::authorize, this);
}

Connection::~Connection() {
  for (auto& [sql, prepared] : cache_) sqlite3_finalize(prepared->statement);
  sqlite3_close_v2(db_);
}

void Connection::check(int code) const {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  throw DatabaseError(code, sqlite3_errmsg(db_));
}

int Connection::authorize(void* self, int action, const char* a, const char*, const char*, const char*) {
  auto* connection = static_cast<Connection*>(self);
  Prepared* target = connection->preparing_;
  if (!target || !a) return SQLITE_OK;
  switch (action) {
    case SQLITE_READ:
      target->reads.insert(a);
      break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_ALTER_TABLE:
      target->writes.insert(a);
      break;
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
      if (const char* name = a) target->writes.insert(name);
      break;
    default:
      break;
  }
  return SQLITE_OK;
}

std::unique_ptr<Connection::Prepared> Connection::prepare(std::string_view sql) {
  auto prepared = std::make_unique<Prepared>();
  preparing_ = prepared.get();
  const char* tail = nullptr;
  int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                &prepared->statement, &tail);
  preparing_ = nullptr;
  check(code);
  if (!prepared->statement) throw DatabaseError(SQLITE_MISUSE, "empty statement");
  return prepared;
}

Connection::Lease Connection::acquire(std::string_view sql) {
  auto found = cache_.find(sql);
  Prepared* prepared = nullptr;
  if (found != cache_.end() && !found->second->inUse) {
    prepared = found->second.get();
  } else if (found == cache_.end()) {
    if (cache_.size() >= kMaxCachedStatements) {
      // Drop every statement not running now; the busy ones stay valid.
      for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second->inUse) {
          ++it;
        } else {
          sqlite3_finalize(it->second->statement);
          it = cache_.erase(it);
        }
      }
    }
    auto fresh = prepare(sql);
    prepared = fresh.get();
    cache_.emplace(std::string(sql), std::move(fresh));
  } else {
    // The cached copy is busy (a statement run inside another's row callback).
    auto fresh = prepare(sql);
    fresh->cached = false;
    prepared = fresh.get();
    uncached_.push_back(std::move(fresh));
  }
  prepared->inUse = true;
  tablesRead_.insert(prepared->reads.begin(), prepared->reads.end());
  tablesWritten_.insert(prepared->writes.begin(), prepared->writes.end());
  return Lease(this, prepared);
}

Connection::Lease::~Lease() {
  if (!prepared_) return;
  sqlite3_reset(prepared_->statement);
  sqlite3_clear_bindings(prepared_->statement);
  prepared_->inUse = false;
  if (!prepared_->cached) {
    sqlite3_finalize(prepared_->statement);
    auto& list = owner_->uncached_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == prepared_; }), list.end());
  }
}

void Connection::stepAll(Lease& lease, const std::function<void(const Row&)>& onRow) {
  Row row(lease.statement());
  while (true) {
    int code = sqlite3_step(lease.statement());
    if (code == SQLITE_DONE) return;
    if (code != SQLITE_ROW) check(code);
    onRow(row);
  }
}

void Connection::eachWith(std::string_view sql, const std::vector<Value>& args,
                          const std::function<void(const Row&)>& onRow) {
  Lease lease = acquire(sql);
  int index = 1;
  for (const auto& value : args) check(bind(lease.statement(), index++, value));
  stepAll(lease, onRow);
}

void Connection::execute(std::string_view script) {
  // Each statement of the script is prepared under the authorizer so its
  // tables are recorded like those of cached statements.
  const char* cursor = script.data();
  const char* end = script.data() + script.size();
  while (cursor < end) {
    Prepared prepared;
    preparing_ = &prepared;
    const char* tail = nullptr;
    int code = sqlite3_prepare_v2(db_, cursor, static_cast<int>(end - cursor), &prepared.statement, &tail);
    preparing_ = nullptr;
    check(code);
    cursor = tail ? tail : end;
    if (!prepared.statement) continue;  // white space or a comment
    tablesRead_.insert(prepared.reads.begin(), prepared.reads.end());
    tablesWritten_.insert(prepared.writes.begin(), prepared.writes.end());
    int stepCode;
    while ((stepCode = sqlite3_step(prepared.statement)) == SQLITE_ROW) {
    }
    if (stepCode != SQLITE_DONE) {
      std::string message = sqlite3_errmsg(db_);
      sqlite3_finalize(prepared.statement);
      throw DatabaseError(stepCode, message);
    }
    sqlite3_finalize(prepared.statement);
  }
}

void Connection::resetTracking() {
  tablesRead_.clear();
  tablesWritten_.clear();
}

}  // namespace quillmere::sql
