/*
 * Moves batches of message bodies through two threads to the store. save() queues a job,
 * prepareJobs() runs its preparation and adds the result to made_, and writeBatches() takes all
 * that has gathered there and commits it. One mutex guards the shared state, and one condition
 * variable serves all waits, so each wait tests its own condition. Both threads give up the lock
 * for the slow work, and the first failure stops them both.
 */
#include "engine/BodyWriter.h"

#include "store/Store.h"

namespace quillmere {

BodyWriter::BodyWriter(Store& store)
    : store_(store), preparer_([this] { prepareJobs(); }), writer_([this] { writeBatches(); }) {}

BodyWriter::~BodyWriter() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  preparer_.join();
  writer_.join();
}

void BodyWriter::save(std::vector<std::int64_t> rows, Preparation prepare) {
  std::unique_lock guard(lock_);
  // The limit is tested before the rows are added, so one batch may overshoot it: 199 pending rows
  // still admit another 20.
  changed_.wait(guard, [&] { return failure_ || pending_.size() < kMostQueued; });
  rethrowFailure();
  pending_.insert(rows.begin(), rows.end());
  jobs_.push_back({std::move(rows), std::move(prepare)});
  changed_.notify_all();
}

void BodyWriter::save(std::vector<PreparedBody> bodies, std::vector<std::int64_t> unavailable) {
  std::vector<std::int64_t> rows = unavailable;
  for (const auto& body : bodies) rows.push_back(body.body.messageRowID);
  // std::function needs a callable that can be copied; the shared pointer gives that without
  // copying the bodies. Moving out of it works because a job is prepared only once.
  auto batch = std::make_shared<Batch>(Batch{std::move(bodies), std::move(unavailable)});
  save(std::move(rows), [batch] { return std::move(*batch); });
}

std::set<std::int64_t> BodyWriter::pending() const {
  std::lock_guard guard(lock_);
  return pending_;
}

void BodyWriter::finish() {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return failure_ || pending_.empty(); });
  rethrowFailure();
}

// failure_ is kept after the throw, so each later save() and finish() throws again.
void BodyWriter::rethrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void BodyWriter::prepareJobs() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [&] { return stopping_ || failure_ || !jobs_.empty(); });
    if (failure_ || jobs_.empty()) return;  // stopping, or nothing more will be written
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the removal from jobs_; otherwise the writer, when stopping,
    // could find no jobs and leave before this batch arrives.
    preparing_ = true;
    guard.unlock();
    Batch batch;
    std::exception_ptr failure;
    try {
      batch = job.prepare();
    } catch (...) {
      failure = std::current_exception();
    }
    job.prepare = nullptr;  // frees the fetched bytes outside the lock
    guard.lock();
    preparing_ = false;
    if (failure) {
      if (!failure_) failure_ = failure;
    } else {
      // Appended in the order saved, so a later body for a message comes after an earlier one.
      for (auto& body : batch.bodies) made_.bodies.push_back(std::move(body));
      made_.unavailable.insert(made_.unavailable.end(), batch.unavailable.begin(), batch.unavailable.end());
      madeRows_.insert(madeRows_.end(), job.rows.begin(), job.rows.end());
    }
    changed_.notify_all();
  }
}

void BodyWriter::writeBatches() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [&] {
      return failure_ || !madeRows_.empty() || (stopping_ && jobs_.empty() && !preparing_);
    });
    if (failure_ || madeRows_.empty()) return;  // stopping with everything written
    Batch batch = std::move(made_);
    auto rows = std::move(madeRows_);
    made_ = {};
    madeRows_.clear();
    guard.unlock();
    std::exception_ptr failure;
    try {
      store_.savePreparedBodies(batch.bodies, batch.unavailable);
    } catch (...) {
      failure = std::current_exception();
    }
    guard.lock();
    // Rows leave the pending set only once committed, so a reader that sees
    // them gone finds them stored.
    for (auto rowID : rows) pending_.erase(rowID);
    if (failure && !failure_) failure_ = failure;
    changed_.notify_all();
  }
}

}  // namespace quillmere
