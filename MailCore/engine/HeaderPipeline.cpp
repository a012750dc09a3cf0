#include "engine/HeaderPipeline.h"

#include <iterator>
#include <utility>

namespace quillmere {

HeaderPipeline::HeaderPipeline(Make make, Save save) : make_(std::move(make)), save_(std::move(save)) {}

HeaderPipeline::~HeaderPipeline() {
  {
    std::lock_guard guard(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  // The store makes and stores what it was handed before it stops.
  if (store_.joinable()) store_.join();
}

void HeaderPipeline::add(std::vector<imap::MessageSummary> summaries) {
  freeMade(false);
  if (summaries.empty()) return;  // a window's answer often ends with an empty group
  unfinished_ += summaries.size();
  // The store's thread starts with the first group: most folders a backfill
  // looks at have nothing to take, and on a busy machine starting and
  // joining a thread each cost one of them milliseconds.
  if (!store_.joinable()) store_ = std::thread([this] { storeInOrder(); });
  // A deque keeps its elements in place as others come and go.
  Group& group = groups_.emplace_back();
  group.summaries = std::move(summaries);
  {
    std::lock_guard guard(lock_);
    queued_.push_back(&group);
  }
  changed_.notify_all();
}

void HeaderPipeline::finish() {
  freeMade(true);
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return queued_.empty() && !storing_; });
  unfinished_ = 0;
  if (auto failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
}

void HeaderPipeline::freeMade(bool waiting) {
  std::unique_lock guard(lock_);
  while (!groups_.empty()) {
    if (!groups_.front().made) {
      if (!waiting) return;
      changed_.wait(guard, [this] { return groups_.front().made; });
    }
    auto summaries = std::move(groups_.front().summaries);
    groups_.pop_front();
    guard.unlock();
    summaries.clear();
    guard.lock();
  }
}

void HeaderPipeline::storeInOrder() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return closing_ || !queued_.empty(); });
    if (queued_.empty()) return;
    std::vector<Group*> taken = std::exchange(queued_, {});
    storing_ = true;
    bool failed = failure_ != nullptr;
    guard.unlock();
    // After a failure the groups are only let go, so the caller can free
    // them; the groups before one that could not be made still go in.
    std::exception_ptr failure;
    std::vector<PreparedHeader> headers;
    for (Group* group : taken) {
      if (!failed && !failure) {
        try {
          auto some = make_(group->summaries);
          headers.insert(headers.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
        } catch (...) {
          failure = std::current_exception();
        }
      }
      {
        std::lock_guard made(lock_);
        group->made = true;
      }
      changed_.notify_all();
    }
    if (!failed) {
      try {
        if (!headers.empty()) save_(headers);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
    headers.clear();
    guard.lock();
    if (failure && !failure_) failure_ = failure;
    storing_ = false;
    changed_.notify_all();
  }
}

}  // namespace quillmere
