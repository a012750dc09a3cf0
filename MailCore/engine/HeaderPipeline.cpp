#include "engine/HeaderPipeline.h"

#include <chrono>
#include <utility>

namespace quillmere {

namespace {

bool isReady(const std::future<std::vector<PreparedHeader>>& made) {
  return made.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

HeaderPipeline::HeaderPipeline(Make make, Save save) : make_(std::move(make)), save_(std::move(save)) {}

HeaderPipeline::~HeaderPipeline() {
  {
    std::lock_guard guard(lock_);
    closing_ = true;
  }
  changed_.notify_all();
  if (store_.joinable()) store_.join();
  // The headers still being made are waited for as their futures go, before
  // the summaries they read.
  made_.clear();
}

void HeaderPipeline::add(std::vector<imap::MessageSummary> summaries) {
  freeRead(false);
  if (summaries.empty()) return;  // a window's answer often ends with an empty group
  unfinished_ += summaries.size();
  // The store's thread starts with the first group: most folders a backfill
  // looks at have nothing to take, and on a busy machine starting and
  // joining a thread each cost one of them milliseconds.
  if (!store_.joinable()) store_ = std::thread([this] { storeInOrder(); });
  // A deque keeps its elements in place as others come and go.
  Group& group = groups_.emplace_back();
  group.summaries = std::move(summaries);
  std::promise<void> readDone;
  group.read = readDone.get_future();
  auto making = std::async(std::launch::async, [this, read = &group.summaries, readDone = std::move(readDone)]() mutable {
    try {
      auto headers = make_(*read);
      readDone.set_value();
      return headers;
    } catch (...) {
      readDone.set_value();
      throw;
    }
  });
  {
    std::lock_guard guard(lock_);
    made_.push_back(std::move(making));
  }
  changed_.notify_all();
}

void HeaderPipeline::finish() {
  freeRead(true);
  std::unique_lock guard(lock_);
  changed_.wait(guard, [this] { return made_.empty() && !storing_; });
  unfinished_ = 0;
  if (auto failure = std::exchange(failure_, nullptr)) std::rethrow_exception(failure);
}

void HeaderPipeline::freeRead(bool waiting) {
  while (!groups_.empty()) {
    auto& read = groups_.front().read;
    if (!waiting && read.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    read.wait();
    groups_.pop_front();
  }
}

void HeaderPipeline::storeInOrder() {
  std::unique_lock guard(lock_);
  for (;;) {
    changed_.wait(guard, [this] { return closing_ || !made_.empty(); });
    if (made_.empty()) return;
    // The oldest group, and every one after it already made.
    std::vector<std::future<std::vector<PreparedHeader>>> taken;
    taken.push_back(std::move(made_.front()));
    made_.pop_front();
    storing_ = true;
    guard.unlock();
    taken.front().wait();
    guard.lock();
    while (!made_.empty() && isReady(made_.front())) {
      taken.push_back(std::move(made_.front()));
      made_.pop_front();
    }
    bool failed = failure_ != nullptr;
    guard.unlock();
    if (!failed) {
      // The groups before one that could not be made still go in.
      std::exception_ptr failure;
      std::vector<PreparedHeader> headers;
      for (auto& made : taken) {
        try {
          auto some = made.get();
          headers.insert(headers.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
        } catch (...) {
          failure = std::current_exception();
          break;
        }
      }
      try {
        if (!headers.empty()) save_(headers);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        std::lock_guard failing(lock_);
        failure_ = failure;
      }
    }
    taken.clear();
    guard.lock();
    storing_ = false;
    changed_.notify_all();
  }
}

}  // namespace quillmere
