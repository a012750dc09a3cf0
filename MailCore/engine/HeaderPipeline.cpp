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
  // What was handed over is made and stored before the threads stop.
  if (maker_.joinable()) maker_.join();
  if (store_.joinable()) store_.join();
}

void HeaderPipeline::add(std::vector<imap::MessageSummary> summaries) {
  freeMade(false);
  if (summaries.empty()) return;  // a window's answer often ends with an empty group
  unfinished_ += summaries.size();
  // The threads start with the first group: most folders a backfill looks
  // at have nothing to take, and on a busy machine starting and joining a
  // thread each cost one of them milliseconds.
  if (!maker_.joinable()) {
    maker_ = std::thread([this] { makeInOrder(); });
    store_ = std::thread([this] { storeInOrder(); });
  }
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
  changed_.wait(guard, [this] { return queued_.empty() && !making_ && made_.empty() && !storing_; });
  unfinished_ = 0;
  storeFailed_ = false;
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

void HeaderPipeline::makeInOrder() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return closing_ || !queued_.empty(); });
    if (queued_.empty()) break;
    std::vector<Group*> taken = std::exchange(queued_, {});
    making_ = true;
    for (Group* group : taken) {
      // After a failure the groups are only let go, so the caller can free
      // them; the groups made before it still go in.
      bool failed = failure_ != nullptr;
      guard.unlock();
      std::vector<PreparedHeader> headers;
      std::exception_ptr failure;
      if (!failed) {
        try {
          headers = make_(group->summaries);
        } catch (...) {
          failure = std::current_exception();
        }
      }
      guard.lock();
      group->made = true;
      if (failure && !failure_) failure_ = failure;
      if (!headers.empty()) made_.push_back(std::move(headers));
      changed_.notify_all();
    }
    making_ = false;
    changed_.notify_all();
  }
  madeAll_ = true;
  changed_.notify_all();
}

void HeaderPipeline::storeInOrder() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return madeAll_ || !made_.empty(); });
    if (made_.empty()) return;
    auto taken = std::exchange(made_, {});
    storing_ = true;
    bool stopped = storeFailed_;
    guard.unlock();
    std::exception_ptr failure;
    if (!stopped) {
      std::vector<PreparedHeader> headers = std::move(taken.front());
      for (auto group = std::next(taken.begin()); group != taken.end(); ++group) {
        headers.insert(headers.end(), std::make_move_iterator(group->begin()), std::make_move_iterator(group->end()));
      }
      try {
        save_(headers);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    taken.clear();
    guard.lock();
    if (failure) {
      storeFailed_ = true;
      if (!failure_) failure_ = failure;
    }
    storing_ = false;
    changed_.notify_all();
  }
}

}  // namespace quillmere
