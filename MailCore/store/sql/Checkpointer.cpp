#include "store/sql/Checkpointer.h"

namespace quillmere::sql {

Checkpointer::Checkpointer(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}

Checkpointer::~Checkpointer() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Checkpointer::watch(sqlite3* writer) { sqlite3_wal_hook(writer, &Checkpointer::committed, this); }

// Runs on the writer, after each commit, with the frames now in the log.
int Checkpointer::committed(void* self, sqlite3* writer, const char* schema, int frames) {
  if (frames >= kMostLogFrames) {
    sqlite3_wal_checkpoint_v2(writer, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (frames >= kLogFrames) {
    static_cast<Checkpointer*>(self)->request();
  }
  return SQLITE_OK;  // a checkpoint that could not run is tried again after a later commit
}

void Checkpointer::request() {
  {
    std::lock_guard guard(lock_);
    wanted_ = true;
  }
  wake_.notify_one();
}

void Checkpointer::run() {
  // Opened without creating: should the file be gone, no empty one appears.
  sqlite3* connection = nullptr;
  struct Closer {
    sqlite3*& connection;
    ~Closer() { sqlite3_close_v2(connection); }
  } closer{connection};
  for (;;) {
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [&] { return wanted_ || stopping_; });
      if (stopping_) return;
      wanted_ = false;
    }
    if (!connection) {
      // A connection finds the file in WAL mode only once it has read it.
      if (sqlite3_open_v2(path_.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
          sqlite3_exec(connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Tried again at the next request; the writer's own checkpoints
        // keep the log bounded meanwhile.
        sqlite3_close_v2(connection);
        connection = nullptr;
        continue;
      }
    }
    // A passive checkpoint copies what no reader still needs and never
    // waits; the writer goes on appending meanwhile.
    sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

}  // namespace quillmere::sql
