#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "store/FetchedBody.h"

namespace quillmere {

class Store;

// Saves fetched bodies (their text work done by the caller) on a thread of
// its own, so the prefetch fetches the next batch meanwhile. Batches queued
// while a write runs go into the next write together: one commit for several
// batches. The queue is bounded, so save() waits when the writes fall behind.
//
// The first failed write is rethrown by the next save() or finish();
// nothing queued after it is written. One thread calls save(), pending()
// and finish().
class BodyWriter {
 public:
  explicit BodyWriter(Store& store);
  ~BodyWriter();  // writes what is queued, unless a write failed
  BodyWriter(const BodyWriter&) = delete;
  BodyWriter& operator=(const BodyWriter&) = delete;

  void save(std::vector<PreparedBody> bodies, std::vector<std::int64_t> unavailable);
  // Rows queued or being written: not yet committed.
  std::set<std::int64_t> pending() const;
  // Waits until everything queued is written.
  void finish();

  static constexpr size_t kMostQueued = 100;  // rows

 private:
  void run();
  void rethrowFailure();  // caller holds lock_

  Store& store_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<PreparedBody> bodies_;
  std::vector<std::int64_t> unavailable_;
  std::set<std::int64_t> pending_;  // queued and being written
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace quillmere
