#include "store/sql/Checkpointer.h"

#include <optional>

#include "store/sql/Connection.h"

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
  std::optional<Connection> connection;
  for (;;) {
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [&] { return wanted_ || stopping_; });
      if (stopping_) return;
      wanted_ = false;
    }
    // A passive checkpoint copies what no reader still needs and never
    // waits; the writer goes on appending meanwhile.
    try {
      if (!connection) connection.emplace(path_, Connection::Access::readWrite);
      sqlite3_wal_checkpoint_v2(connection->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } catch (const DatabaseError&) {
      // Not opened this time; the next request tries again, and the writer's
      // own checkpoints keep the log bounded meanwhile.
    }
  }
}

}  // namespace quillmere::sql
