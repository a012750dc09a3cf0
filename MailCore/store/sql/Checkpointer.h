#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quillmere::sql {

// Copies a file database's write-ahead log back into the file on a thread
// and connection of its own, so a commit never waits for that copy and the
// two syncs that come with it. The writer connection it watches checkpoints
// on its own only when the log has grown far beyond the usual size (this
// thread fell behind, or long reads held the log), which keeps the log
// bounded as SQLite's automatic checkpoints did.
class Checkpointer {
 public:
  explicit Checkpointer(std::string path);
  ~Checkpointer();  // waits for a checkpoint in progress
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // Takes over `writer`'s automatic checkpoints. Call once, on the thread
  // that owns the writer, before its first write.
  void watch(sqlite3* writer);

  // Frames in the log that ask for a checkpoint (SQLite's own automatic
  // threshold), and the number beyond which the writer checkpoints itself.
  static constexpr int kLogFrames = 1000;
  static constexpr int kMostLogFrames = 16 * kLogFrames;

 private:
  static int committed(void* self, sqlite3* writer, const char* schema, int frames);
  void request();
  void run();

  std::string path_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool wanted_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quillmere::sql
