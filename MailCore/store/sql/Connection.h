#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/sql/DatabaseError.h"
#include "store/sql/Row.h"
#include "store/sql/Value.h"

namespace quillmere::sql {

// One SQLite connection with a cache of prepared statements. Used by one
// thread at a time; the Database hands connections out inside read and write
// blocks. Records which tables the statements of the current block read and
// wrote (learned from the authorizer when each statement is prepared), so
// observers know what a commit changed and what a read depended on.
class Connection {
 public:
  enum class Access { readWrite, readOnly };

  // Opens (creating when readWrite) the database at path, or a private
  // in-memory database when path is ":memory:", and reads its schema. Throws
  // DatabaseError, also for a file that is no database and for another
  // process's lock that outlasts the busy timeout (waited for once).
  Connection(const std::string& path, Access access);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs a script of one or more statements without arguments.
  void execute(std::string_view script);

  // Runs one statement with positional arguments, discarding any rows.
  template <class... Args>
  void run(std::string_view sql, const Args&... args) {
    each(sql, [](const Row&) {}, args...);
  }
  void runWith(std::string_view sql, const std::vector<Value>& args) {
    eachWith(sql, args, [](const Row&) {});
  }

  // Calls onRow for every row the statement returns.
  template <class F, class... Args>
  void each(std::string_view sql, F&& onRow, const Args&... args) {
    Lease lease = acquire(sql);
    int index = 1;
    (check(bind(lease.statement(), index++, args)), ...);
    stepAll(lease, onRow);
  }
  void eachWith(std::string_view sql, const std::vector<Value>& args, const std::function<void(const Row&)>& onRow);

  // Calls onValue with the first column of every row, read as a whole
  // number (NULL as 0), for statements of very many rows: a row id set of a
  // common word is tens of thousands of rows, and each Row read costs more
  // than SQLite's own step.
  template <class F, class... Args>
  void eachInt64(std::string_view sql, F&& onValue, const Args&... args) {
    Lease lease = acquire(sql);
    int index = 1;
    (check(bind(lease.statement(), index++, args)), ...);
    sqlite3_stmt* statement = lease.statement();
    while (true) {
      int code = sqlite3_step(statement);
      if (code == SQLITE_DONE) return;
      if (code != SQLITE_ROW) check(code);
      onValue(static_cast<std::int64_t>(sqlite3_column_int64(statement, 0)));
    }
  }

  // Calls onRow for every row, the arguments bound by bindArguments(statement)
  // (through bind() and check()), for argument lists too long to copy.
  template <class B, class F>
  void eachBoundBy(std::string_view sql, B&& bindArguments, F&& onRow) {
    Lease lease = acquire(sql);
    bindArguments(lease.statement());
    stepAll(lease, onRow);
  }

  // Decodes every row with decode(row).
  template <class T, class F, class... Args>
  std::vector<T> all(std::string_view sql, F&& decode, const Args&... args) {
    std::vector<T> rows;
    each(sql, [&](const Row& row) { rows.push_back(decode(row)); }, args...);
    return rows;
  }

  // The first column of the first row, absent when there is no row or it is NULL.
  template <class... Args>
  std::optional<std::int64_t> int64(std::string_view sql, const Args&... args) {
    std::optional<std::int64_t> value;
    each(sql, [&](const Row& row) { if (!value) value = row.optionalInt64(0); }, args...);
    return value;
  }
  template <class... Args>
  std::optional<double> real(std::string_view sql, const Args&... args) {
    std::optional<double> value;
    each(sql, [&](const Row& row) { if (!value) value = row.optionalReal(0); }, args...);
    return value;
  }
  template <class... Args>
  std::optional<std::string> text(std::string_view sql, const Args&... args) {
    std::optional<std::string> value;
    each(sql, [&](const Row& row) { if (!value) value = row.optionalText(0); }, args...);
    return value;
  }

  std::int64_t lastInsertRowID() const { return sqlite3_last_insert_rowid(db_); }
  int changes() const { return sqlite3_changes(db_); }
  sqlite3* handle() const { return db_; }

  // Prepared statements kept for reuse. Bounded: statements built at run time
  // (id lists written into the text) would otherwise pile up forever.
  size_t cachedStatements() const { return cache_.size(); }
  static constexpr size_t kMaxCachedStatements = 256;

  // Table bookkeeping of the current block.
  void resetTracking();
  const std::set<std::string>& tablesRead() const { return tablesRead_; }
  const std::set<std::string>& tablesWritten() const { return tablesWritten_; }

  // Throws DatabaseError for any code other than SQLITE_OK/ROW/DONE.
  void check(int code) const;

 private:
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    std::set<std::string> reads;
    std::set<std::string> writes;
    bool inUse = false;
    bool cached = true;
  };

  // Exclusive use of one prepared statement for one run; resets and clears
  // bindings when released.
  class Lease {
   public:
    Lease(Connection* owner, Prepared* prepared) : owner_(owner), prepared_(prepared) {}
    Lease(Lease&& other) noexcept : owner_(other.owner_), prepared_(other.prepared_) { other.prepared_ = nullptr; }
    ~Lease();
    sqlite3_stmt* statement() const { return prepared_->statement; }

   private:
    Connection* owner_;
    Prepared* prepared_;
  };

  Lease acquire(std::string_view sql);
  std::unique_ptr<Prepared> prepare(std::string_view sql);
  void stepAll(Lease& lease, const std::function<void(const Row&)>& onRow);
  static int authorize(void* self, int action, const char* a, const char* b, const char* database, const char* trigger);

  sqlite3* db_ = nullptr;
  std::map<std::string, std::unique_ptr<Prepared>, std::less<>> cache_;
  std::vector<std::unique_ptr<Prepared>> uncached_;
  Prepared* preparing_ = nullptr;
  std::set<std::string> tablesRead_;
  std::set<std::string> tablesWritten_;
};

}  // namespace quillmere::sql
