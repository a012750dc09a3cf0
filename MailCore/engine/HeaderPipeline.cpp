#include "engine/HeaderPipeline.h"

#include <chrono>
#include <utility>

namespace quillmere {

void HeaderPipeline::add(std::vector<imap::MessageSummary> summaries) {
  freeRead(false);
  unfinished_ += summaries.size();
  // A deque keeps its elements in place as others come and go.
  Group& group = groups_.emplace_back();
  group.summaries = std::move(summaries);
  std::promise<void> readDone;
  group.read = readDone.get_future();
  auto building = std::async(std::launch::async, [this, read = &group.summaries, readDone = std::move(readDone)]() mutable {
    try {
      auto headers = make_(*read);
      readDone.set_value();
      return headers;
    } catch (...) {
      readDone.set_value();
      throw;
    }
  });
  storing_ = std::async(std::launch::async, [this, before = std::move(storing_), building = std::move(building)]() mutable {
    // The group before goes in first, and its failure stops this one.
    if (before.valid()) before.get();
    auto headers = building.get();
    if (!headers.empty()) save_(headers);
  });
}

void HeaderPipeline::finish() {
  freeRead(true);
  if (storing_.valid()) {
    auto last = std::move(storing_);
    last.get();
  }
  unfinished_ = 0;
}

void HeaderPipeline::freeRead(bool waiting) {
  while (!groups_.empty()) {
    auto& read = groups_.front().read;
    if (!waiting && read.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    read.wait();
    groups_.pop_front();
  }
}

}  // namespace quillmere
