#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <vector>

#include "net/imap/MessageSummary.h"
#include "store/IncomingHeader.h"

namespace quillmere {

// Headers made from fetched summaries on one thread and stored on another,
// group after group in the order given, while the caller goes on reading the
// server. The summaries are freed on the caller's thread, which allocated
// them: freed on another thread they slowed the next fetch to about half its
// speed (contention in the allocator).
class HeaderPipeline {
 public:
  using Make = std::function<std::vector<PreparedHeader>(const std::vector<imap::MessageSummary>&)>;
  using Save = std::function<void(const std::vector<PreparedHeader>&)>;

  HeaderPipeline(Make make, Save save) : make_(std::move(make)), save_(std::move(save)) {}
  // Waits for every group; a failure not yet collected by finish() is dropped.
  ~HeaderPipeline() = default;
  HeaderPipeline(const HeaderPipeline&) = delete;
  HeaderPipeline& operator=(const HeaderPipeline&) = delete;

  void add(std::vector<imap::MessageSummary> summaries);
  // Waits until every group added is stored; rethrows the first failure.
  void finish();
  // Summaries added since the last finish(): a bound on the headers still
  // on their way to the store.
  std::size_t unfinished() const { return unfinished_; }

 private:
  struct Group {
    std::vector<imap::MessageSummary> summaries;
    std::future<void> read;  // ready once its headers are made
  };
  void freeRead(bool waiting);

  Make make_;
  Save save_;
  // Declared before the store so it outlives every task reading it.
  std::deque<Group> groups_;
  // The last group's store; each store waits for the one before it, so
  // waiting for this one waits for all.
  std::future<void> storing_;
  std::size_t unfinished_ = 0;
};

}  // namespace quillmere
