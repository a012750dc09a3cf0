#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "store/sql/Checkpointer.h"
#include "store/sql/Connection.h"

namespace quillmere::sql {

// The SQLite access layer beneath Store. Three modes:
// - file: one writer connection and a pool of reader connections in WAL
//   mode, so reads run alongside each other and alongside the one write;
//   while no read runs, only the reader the next read takes keeps its page
//   cache; the log is checkpointed on a thread of its own (Checkpointer);
// - readOnly: an existing file opened read-only; nothing is created and
//   every write fails with SQLITE_READONLY;
// - memory: a private in-memory database on one connection; every read and
//   write is serialised on it.
// Every read() and write() block is one transaction: a block that throws
// rolls back and rethrows. Blocks must not nest. Any thread.
class Database {
 public:
  enum class Mode { file, readOnly, memory };

  // Throws DatabaseError (for a garbage file, a missing read-only file, ...).
  static std::shared_ptr<Database> openFile(const std::filesystem::path& path);
  static std::shared_ptr<Database> openReadOnly(const std::filesystem::path& path);
  static std::shared_ptr<Database> openInMemory();

  ~Database();
  Mode mode() const { return mode_; }

  // A read-only database starts with a small page cache, which its reads
  // reuse: a process that answers one question (an agent's server started
  // for one search) then copies pages into a few hundred kilobytes instead
  // of into fresh memory for every page it reads, which cost it more than
  // the reading. A process that goes on answering widens the cache once,
  // after its first answer, to keep what later questions read again.
  // Other databases keep theirs.
  void widenReadOnlyCache();

  template <class F>
  auto read(F&& body) -> std::invoke_result_t<F, Connection&> {
    std::set<std::string> ignored;
    return trackedRead(std::forward<F>(body), ignored);
  }

  // A read that also reports every table its statements read.
  template <class F>
  auto trackedRead(F&& body, std::set<std::string>& tablesRead) -> std::invoke_result_t<F, Connection&> {
    using Result = std::invoke_result_t<F, Connection&>;
    if constexpr (std::is_void_v<Result>) {
      runRead([&](Connection& c) { body(c); }, tablesRead);
    } else {
      std::optional<Result> result;
      runRead([&](Connection& c) { result.emplace(body(c)); }, tablesRead);
      return std::move(*result);
    }
  }

  template <class F>
  auto write(F&& body) -> std::invoke_result_t<F, Connection&> {
    using Result = std::invoke_result_t<F, Connection&>;
    if constexpr (std::is_void_v<Result>) {
      runWrite([&](Connection& c) { body(c); });
    } else {
      std::optional<Result> result;
      runWrite([&](Connection& c) { result.emplace(body(c)); });
      return std::move(*result);
    }
  }

  // Called after every committed write that changed at least one table, on
  // the writing thread, outside the database's locks, with the tables the
  // write changed. Keep it short: it should only signal other work.
  using CommitObserver = std::function<void(const std::set<std::string>& changedTables)>;
  std::uint64_t addCommitObserver(CommitObserver observer);
  void removeCommitObserver(std::uint64_t token);

  // How many writes have committed a change so far. Counted after the
  // commit, so a read begun after finding a count sees at least those writes.
  std::uint64_t commitCount() const { return commits_.load(); }

  // Reads run on a pool of at most this many connections (file databases);
  // a read waits for a free one.
  static constexpr size_t kMaxReaders = 8;

  // What the writer of a file database keeps of its page cache from one
  // write to the next. One write can bring in up to the whole cache size (a
  // first indexing marks every message, a large sync stores thousands); the
  // writes after it touch few of those pages again, so past this much the
  // writer gives them back at its commit instead of holding them for the
  // rest of the run.
  static constexpr int kKeptWriterCacheBytes = 4 << 20;

 private:
  Database(Mode mode, std::string path);

  void runRead(const std::function<void(Connection&)>& body, std::set<std::string>& tablesRead);
  void runWrite(const std::function<void(Connection&)>& body);
  void keepLittleCache(Connection& writer);

  std::unique_ptr<Connection> takeReader();
  void returnReader(std::unique_ptr<Connection> reader);
  void notify(const std::set<std::string>& changedTables);

  Mode mode_;
  std::string path_;

  std::mutex writerLock_;
  std::unique_ptr<Connection> writer_;
  std::unique_ptr<Checkpointer> checkpointer_;  // file databases; stops before the writer closes
  std::atomic<std::uint64_t> commits_{0};

  std::mutex readersLock_;
  std::condition_variable readerReturned_;
  std::vector<std::unique_ptr<Connection>> idleReaders_;
  size_t openReaders_ = 0;
  bool readOnlyCacheWidened_ = false;

  std::mutex observersLock_;
  std::map<std::uint64_t, std::shared_ptr<CommitObserver>> observers_;
  std::uint64_t nextObserverToken_ = 1;
};

}  // namespace quillmere::sql
