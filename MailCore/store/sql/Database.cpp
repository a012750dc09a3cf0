#include "store/sql/Database.h"

#include <string>

#include "platform/PrivateFiles.h"

namespace quillmere::sql {
namespace {

// Page caches by job. The writer's transactions (a window of headers with
// their full-text rows, a batch of bodies) reach into large parts of the
// file; a reader's list computation, counts or search touches far fewer
// pages, and several readers run at once while a sync commits, each cache
// emptied by the next commit. The agent server's one connection answers
// searches over the whole index and nothing empties its cache; it starts
// small (see widenReadOnlyCache).
constexpr int kWriterCacheKibibytes = 32 * 1024;
constexpr int kReaderCacheKibibytes = 8 * 1024;
constexpr int kAgentFirstCacheKibibytes = 512;
constexpr int kAgentCacheKibibytes = 32 * 1024;

void sizeCache(Connection& connection, int kibibytes) {
  connection.execute("PRAGMA cache_size = -" + std::to_string(kibibytes));
}

// Rolls back the open transaction unless dismissed.
class TransactionGuard {
 public:
  explicit TransactionGuard(Connection& connection) : connection_(connection) {}
  ~TransactionGuard() {
    if (active_) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void dismiss() { active_ = false; }

 private:
  Connection& connection_;
  bool active_ = true;
};

}  // namespace

Database::Database(Mode mode, std::string path) : mode_(mode), path_(std::move(path)) {}

Database::~Database() = default;

std::shared_ptr<Database> Database::openFile(const std::filesystem::path& path) {
  // SQLite gives the -wal and -shm files it creates the mode of the database
  // file, so a private database file keeps all three private; older ones
  // made under a looser umask are narrowed here.
  try {
    PrivateFiles::createFile(path);
    for (const char* suffix : {"-wal", "-shm"}) PrivateFiles::narrowFile(path.string() + suffix);
  } catch (const std::filesystem::filesystem_error& error) {
    throw DatabaseError(SQLITE_CANTOPEN, error.what());
  }
  std::shared_ptr<Database> database(new Database(Mode::file, path.string()));
  database->writer_ = std::make_unique<Connection>(path.string(), Connection::Access::readWrite);
  sizeCache(*database->writer_, kWriterCacheKibibytes);
  // Reading the schema proves the file is a database before anything else runs.
  database->writer_->execute("SELECT count(*) FROM sqlite_master");
  database->writer_->execute("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = OFF;");
  database->checkpointer_ = std::make_unique<Checkpointer>(path.string());
  database->checkpointer_->watch(database->writer_->handle());
  return database;
}

std::shared_ptr<Database> Database::openReadOnly(const std::filesystem::path& path) {
  std::shared_ptr<Database> database(new Database(Mode::readOnly, path.string()));
  auto first = std::make_unique<Connection>(path.string(), Connection::Access::readOnly);
  first->execute("SELECT count(*) FROM sqlite_master");
  first->execute("PRAGMA foreign_keys = OFF;");
  sizeCache(*first, kAgentFirstCacheKibibytes);
  // The connection that proved the file serves the reads: a process that
  // reads once (the agent server) would otherwise open a second one and
  // read the schema again. There is no writer.
  database->idleReaders_.push_back(std::move(first));
  database->openReaders_ = 1;
  return database;
}

void Database::widenReadOnlyCache() {
  if (mode_ != Mode::readOnly) return;
  std::lock_guard guard(readersLock_);
  if (readOnlyCacheWidened_) return;
  for (auto& reader : idleReaders_) sizeCache(*reader, kAgentCacheKibibytes);
  readOnlyCacheWidened_ = true;
}

std::shared_ptr<Database> Database::openInMemory() {
  std::shared_ptr<Database> database(new Database(Mode::memory, ":memory:"));
  database->writer_ = std::make_unique<Connection>(":memory:", Connection::Access::readWrite);
  database->writer_->execute("PRAGMA foreign_keys = OFF;");
  return database;
}

std::unique_ptr<Connection> Database::takeReader() {
  std::unique_lock guard(readersLock_);
  while (true) {
    if (!idleReaders_.empty()) {
      auto reader = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return reader;
    }
    if (openReaders_ < kMaxReaders) {
      ++openReaders_;
      guard.unlock();
      try {
        auto reader = std::make_unique<Connection>(path_, Connection::Access::readOnly);
        reader->execute("PRAGMA foreign_keys = OFF;");
        sizeCache(*reader, kReaderCacheKibibytes);
        return reader;
      } catch (...) {
        guard.lock();
        --openReaders_;
        readerReturned_.notify_one();
        throw;
      }
    }
    readerReturned_.wait(guard);
  }
}

void Database::returnReader(std::unique_ptr<Connection> reader) {
  std::lock_guard guard(readersLock_);
  // Once no read is left running, only the reader that takes the next read
  // (the last one back) keeps its page cache: each could otherwise hold its
  // whole cache size of pages for the rest of the run, and a commit empties
  // the caches anyway.
  if (idleReaders_.size() + 1 == openReaders_) {
    for (const auto& idle : idleReaders_) sqlite3_db_release_memory(idle->handle());
  }
  idleReaders_.push_back(std::move(reader));
  readerReturned_.notify_one();
}

void Database::runRead(const std::function<void(Connection&)>& body, std::set<std::string>& tablesRead) {
  auto inTransaction = [&](Connection& connection) {
    connection.resetTracking();
    connection.execute("BEGIN DEFERRED");
    TransactionGuard guard(connection);
    body(connection);
    connection.execute("COMMIT");
    guard.dismiss();
    tablesRead = connection.tablesRead();
  };
  if (mode_ == Mode::memory) {
    std::lock_guard guard(writerLock_);
    inTransaction(*writer_);
    return;
  }
  auto reader = takeReader();
  const std::uint64_t commitsBefore = commits_.load();
  try {
    inTransaction(*reader);
  } catch (...) {
    returnReader(std::move(reader));
    throw;
  }
  // A commit since this read began empties the reader's page cache at its
  // next read: while a sync commits, holding those pages until then would
  // only add up over every reader.
  if (commits_.load() != commitsBefore) sqlite3_db_release_memory(reader->handle());
  returnReader(std::move(reader));
}

void Database::keepLittleCache(Connection& writer) {
  int used = 0;
  int highest = 0;
  if (sqlite3_db_status(writer.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK) return;
  if (used > kKeptWriterCacheBytes) sqlite3_db_release_memory(writer.handle());
}

void Database::runWrite(const std::function<void(Connection&)>& body) {
  if (mode_ == Mode::readOnly) throw DatabaseError(SQLITE_READONLY, "attempt to write a readonly database");
  std::set<std::string> changed;
  {
    std::lock_guard guard(writerLock_);
    Connection& connection = *writer_;
    connection.resetTracking();
    connection.execute(mode_ == Mode::memory ? "BEGIN" : "BEGIN IMMEDIATE");
    TransactionGuard rollback(connection);
    int changesBefore = sqlite3_total_changes(connection.handle());
    body(connection);
    connection.execute("COMMIT");
    rollback.dismiss();
    if (mode_ == Mode::file) keepLittleCache(connection);
    // A block whose statements changed no row changed no table.
    if (sqlite3_total_changes(connection.handle()) != changesBefore) changed = connection.tablesWritten();
    connection.resetTracking();
    if (!changed.empty()) ++commits_;
  }
  if (!changed.empty()) notify(changed);
}

std::uint64_t Database::addCommitObserver(CommitObserver observer) {
  std::lock_guard guard(observersLock_);
  auto token = nextObserverToken_++;
  observers_[token] = std::make_shared<CommitObserver>(std::move(observer));
  return token;
}

void Database::removeCommitObserver(std::uint64_t token) {
  std::lock_guard guard(observersLock_);
  observers_.erase(token);
}

void Database::notify(const std::set<std::string>& changedTables) {
  std::vector<std::shared_ptr<CommitObserver>> current;
  {
    std::lock_guard guard(observersLock_);
    for (auto& [token, observer] : observers_) current.push_back(observer);
  }
  for (auto& observer : current) (*observer)(changedTables);
}

}  // namespace quillmere::sql
