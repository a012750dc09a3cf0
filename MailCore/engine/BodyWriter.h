#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "store/FetchedBody.h"

namespace quillmere {

class Store;

// Stores fetched bodies on threads of its own, so the prefetch fetches the
// next batch meanwhile: one thread makes each batch's rows (decoding, text
// work), another writes them. Batches made while a write runs go into the
// next write together: one commit for several batches. The queue is
// bounded, so save() waits when the writes fall behind.
//
// The first failure (of a preparation or a write) is rethrown by the next
// save() or finish(); nothing queued after it is written. One thread calls
// save(), pending() and finish().
class BodyWriter {
 public:
  // What one batch stores: its bodies and the messages without one.
  struct Batch {
    std::vector<PreparedBody> bodies;
    std::vector<std::int64_t> unavailable;
  };
  // Makes a batch on the preparing thread; may throw.
  using Preparation = std::function<Batch()>;

  explicit BodyWriter(Store& store);
  ~BodyWriter();  // writes what is queued, unless something failed
  BodyWriter(const BodyWriter&) = delete;
  BodyWriter& operator=(const BodyWriter&) = delete;

  // Queues a batch that `prepare` makes of the messages `rows`; it must store
  // or mark unavailable no other message.
  void save(std::vector<std::int64_t> rows, Preparation prepare);
  void save(std::vector<PreparedBody> bodies, std::vector<std::int64_t> unavailable);
  // Rows queued, being prepared or being written: not yet committed.
  std::set<std::int64_t> pending() const;
  // Waits until everything queued is written.
  void finish();

  static constexpr size_t kMostQueued = 200;  // rows

 private:
  struct Job {
    std::vector<std::int64_t> rows;
    Preparation prepare;
  };
  void prepareJobs();
  void writeBatches();
  void rethrowFailure();  // caller holds lock_

  Store& store_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  // State below is guarded by lock_.
  std::deque<Job> jobs_;            // to prepare, oldest first
  bool preparing_ = false;          // a job is out of jobs_ but not yet in made_
  Batch made_;                      // prepared, to write
  std::vector<std::int64_t> madeRows_;
  std::set<std::int64_t> pending_;  // every row saved and not yet committed
  bool stopping_ = false;
  std::exception_ptr failure_;

  std::thread preparer_;
  std::thread writer_;
};

}  // namespace quillmere
