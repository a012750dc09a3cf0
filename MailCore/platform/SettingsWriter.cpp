/*
 * Gathers changes per file in memory and lets one thread write them. set() stores a value and
 * marks its file dirty; run() takes a dirty file, copies its values, writes them with the mutex
 * released and then drops the ones that went out. Two counters tie callers to the thread: flush()
 * notes `requested` and waits until `tried` has reached it.
 */
#include "platform/SettingsWriter.h"

#include <atomic>
#include <vector>

#include "platform/Log.h"

namespace quillmere {
namespace {

std::atomic<SettingsWriter*> sharedWriter{nullptr};

}  // namespace

// The thread starts in the initialiser list, so thread_ has to stay the last member declared:
// run() uses the mutex, the conditions and the maps at once.
SettingsWriter::SettingsWriter(Write write) : write_(std::move(write)), thread_([this] { run(); }) {}

SettingsWriter::~SettingsWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // One last try for changes whose write failed.
    for (auto& [file, state] : files_) {
      if (!state.values.empty()) markDirty(file, state);
    }
  }
  wake_.notify_all();
  // run() returns only once no file is dirty, so this waits for the remaining writes.
  thread_.join();
  SettingsWriter* self = this;
  // Clears the pointer only when it names this writer, so the end of a separately made one leaves
  // the shared one reachable.
  sharedWriter.compare_exchange_strong(self, nullptr);
}

SettingsWriter& SettingsWriter::shared() {
  static SettingsWriter writer(writeSettingsChanges);
  sharedWriter.store(&writer);
  return writer;
}

SettingsWriter* SettingsWriter::sharedIfMade() { return sharedWriter.load(); }

void SettingsWriter::markDirty(const std::filesystem::path& file, FileState& state) {
  ++state.requested;
  dirty_.insert(file);
}

void SettingsWriter::set(const std::filesystem::path& file, const std::string& key, nlohmann::json value,
                         FailureHandler failed) {
  {
    std::lock_guard lock(mutex_);
    FileState& state = files_[file];
    state.values[key] = std::move(value);
    if (failed) {
      state.handlers[key] = std::move(failed);
    } else {
      // Otherwise a handler given with an earlier value of the key would be told about this one.
      state.handlers.erase(key);
    }
    markDirty(file, state);
  }
  wake_.notify_all();
}

nlohmann::json SettingsWriter::pending(const std::filesystem::path& file) const {
  std::lock_guard lock(mutex_);
  auto found = files_.find(file);
  return found == files_.end() ? nlohmann::json::object() : found->second.values;
}

bool SettingsWriter::flush(const std::filesystem::path& file, std::string* error) {
  // A handler that writes settings runs on the writer's own thread: it
  // cannot wait for itself.
  if (std::this_thread::get_id() == thread_.get_id()) return true;
  std::unique_lock lock(mutex_);
  auto found = files_.find(file);
  if (found == files_.end()) return true;
  FileState& state = found->second;
  // Values left over with nothing dirty and the counters equal mean the last write failed and none
  // is under way. With both at 3, the retry raises `requested` to 4 and the wait below is for 4.
  if (!state.values.empty() && !dirty_.contains(file) && state.tried == state.requested) markDirty(file, state);
  const uint64_t target = state.requested;
  wake_.notify_all();
  // `state` stays valid while the lock is released, since entries are never erased from files_ and
  // a std::map does not move them.
  written_.wait(lock, [&] { return state.tried >= target; });
  if (!state.values.empty() && !state.error.empty()) {
    if (error) *error = state.error;
    return false;
  }
  return true;
}

bool SettingsWriter::flushAll() {
  std::vector<std::filesystem::path> files;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : files_) files.push_back(entry.first);
  }
  bool ok = true;
  for (const auto& file : files) ok = flush(file) && ok;
  return ok;
}

void SettingsWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !dirty_.empty(); });
    if (dirty_.empty()) return;  // stopping, and nothing left
    const std::filesystem::path file = *dirty_.begin();
    dirty_.erase(dirty_.begin());
    FileState& state = files_[file];
    const nlohmann::json changes = state.values;
    // A set() during the write raises `requested` past this number, so a flush() for it waits for
    // the next round.
    const uint64_t covered = state.requested;

    lock.unlock();
    std::string error;
    try {
      write_(file, changes);
    } catch (const std::exception& e) {
      error = e.what();
      if (error.empty()) error = "the settings file couldn't be written";
    }
    lock.lock();

    if (error.empty()) {
      // Keys set again during the write stay for the next one.
      for (const auto& [key, value] : changes.items()) {
        auto current = state.values.find(key);
        if (current != state.values.end() && *current == value) {
          state.values.erase(current);
          state.handlers.erase(key);
        }
      }
    } else {
      // Reported before flush() returns.
      std::vector<std::pair<std::string, FailureHandler>> told;
      for (const auto& [key, value] : changes.items()) {
        auto handler = state.handlers.find(key);
        told.emplace_back(key, handler == state.handlers.end() ? FailureHandler() : handler->second);
      }
      // Handlers are called from copies and without the mutex, because one that calls set() or
      // pending() would otherwise lock it twice.
      lock.unlock();
      static const Log log(kApplicationID, "settings");
      for (const auto& [key, handler] : told) {
        if (handler) {
          handler(key, error);
        } else {
          log.error("Couldn't save the setting %s: %s", key.c_str(), error.c_str());
        }
      }
      lock.lock();
    }
    state.error = error;
    // Counts a failed write too, or flush() would wait forever; `error` tells it the outcome.
    state.tried = covered;
    written_.notify_all();
  }
}

}  // namespace quillmere
