#include "engine/BodyWriter.h"

#include "store/Store.h"

namespace quillmere {

BodyWriter::BodyWriter(Store& store) : store_(store), thread_([this] { run(); }) {}

BodyWriter::~BodyWriter() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BodyWriter::save(std::vector<PreparedBody> bodies, std::vector<std::int64_t> unavailable) {
  std::unique_lock guard(lock_);
  changed_.wait(guard, [&] { return failure_ || pending_.size() < kMostQueued; });
  rethrowFailure();
  for (auto& body : bodies) {
    pending_.insert(body.body.messageRowID);
    bodies_.push_back(std::move(body));
  }
  for (auto rowID : unavailable) {
    pending_.insert(rowID);
    unavailable_.push_back(rowID);
  }
  changed_.notify_all();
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

void BodyWriter::rethrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void BodyWriter::run() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [&] { return stopping_ || (!failure_ && !pending_.empty()); });
    if (failure_ || pending_.empty()) return;  // stopping
    auto bodies = std::move(bodies_);
    auto unavailable = std::move(unavailable_);
    bodies_.clear();
    unavailable_.clear();
    guard.unlock();
    std::exception_ptr failure;
    try {
      store_.savePreparedBodies(bodies, unavailable);
    } catch (...) {
      failure = std::current_exception();
    }
    guard.lock();
    // Rows leave the pending set only once committed, so a reader that sees
    // them gone finds them stored.
    for (const auto& body : bodies) pending_.erase(body.body.messageRowID);
    for (auto rowID : unavailable) pending_.erase(rowID);
    if (failure) failure_ = failure;
    changed_.notify_all();
  }
}

}  // namespace quillmere
