#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace quillmere {

// Writes settings files on a thread of its own, so that a durable replace
// (two syncs) never holds up the caller. Settings reads in this process
// see what is pending here at once, and a write made at once through
// Settings waits for it first. Changes of one file are gathered
// while a write runs and go out together in the next one; the last value
// set for a key wins. A change stays pending until a write of it succeeds:
// a failed write is reported and the change goes again with the next write
// or flush. Pending changes are written before the writer goes away.
// Any thread; handlers run on the writer's thread.
class SettingsWriter {
 public:
  // Applies `changes` (key to value, null removes the key) to `file` in one
  // replace; throws std::exception on failure.
  using Write = std::function<void(const std::filesystem::path& file, const nlohmann::json& changes)>;
  // Told each key of a write that failed, with the failure's text.
  using FailureHandler = std::function<void(const std::string& key, const std::string& message)>;

  explicit SettingsWriter(Write write);
  // Writes what is pending, then stops the thread.
  ~SettingsWriter();
  SettingsWriter(const SettingsWriter&) = delete;
  SettingsWriter& operator=(const SettingsWriter&) = delete;

  // The process's writer of settings files, writing through Settings; it
  // writes what is pending at exit.
  static SettingsWriter& shared();
  // The shared writer if anything made it, else null: readers need no thread.
  static SettingsWriter* sharedIfMade();

  // Sets key to value in `file` soon. `failed` hears of a failed write of
  // it; without one the failure is logged.
  void set(const std::filesystem::path& file, const std::string& key, nlohmann::json value, FailureHandler failed = {});

  // The changes of `file` not yet written (key to value, null for a
  // removal), including those of a write under way.
  nlohmann::json pending(const std::filesystem::path& file) const;

  // Blocks until every change of `file` set before the call has been tried
  // (a change that failed is tried once more). False, with the failure's
  // text in `error`, when a change could not be written.
  bool flush(const std::filesystem::path& file, std::string* error = nullptr);
  // flush() for every file; false when any write failed.
  bool flushAll();

 private:
  struct FileState {
    nlohmann::json values = nlohmann::json::object();
    std::map<std::string, FailureHandler> handlers;
    uint64_t requested = 0;  // bumped by every change or retry
    uint64_t tried = 0;      // the requests the last finished write covered
    std::string error;       // of the last finished write
  };

  void run();
  void markDirty(const std::filesystem::path& file, FileState& state);

  Write write_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::map<std::filesystem::path, FileState> files_;
  std::set<std::filesystem::path> dirty_;
  bool stopping_ = false;
  std::thread thread_;
};

// Applies `changes` to a settings file in one replace, under the locks of
// Settings' writers. Throws std::filesystem::filesystem_error.
void writeSettingsChanges(const std::filesystem::path& file, const nlohmann::json& changes);

}  // namespace quillmere
