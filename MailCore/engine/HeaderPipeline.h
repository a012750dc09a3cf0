#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/imap/MessageSummary.h"
#include "store/IncomingHeader.h"

namespace quillmere {

// Headers made from fetched summaries and stored on a thread of its own, in
// the order given, while the caller goes on reading the server. The groups
// waiting when the store comes free are made and go in together, one write
// for all, so a store that fell behind catches up. Making costs a fifth of
// storing, so one thread keeps up with the reader; a thread per group cost
// the reading thread a thread's start for every group and put one more
// thread beside it on the machine's CPUs. The summaries are freed on the
// caller's thread, which allocated them: freed on another thread they slowed
// the next fetch to about half its speed (contention in the allocator).
class HeaderPipeline {
 public:
  using Make = std::function<std::vector<PreparedHeader>(const std::vector<imap::MessageSummary>&)>;
  using Save = std::function<void(const std::vector<PreparedHeader>&)>;

  HeaderPipeline(Make make, Save save);
  // Waits for every group; a failure not yet collected by finish() is dropped.
  ~HeaderPipeline();
  HeaderPipeline(const HeaderPipeline&) = delete;
  HeaderPipeline& operator=(const HeaderPipeline&) = delete;

  void add(std::vector<imap::MessageSummary> summaries);  // an empty group costs nothing
  // Waits until every group added is stored; rethrows the first failure,
  // after which nothing more is stored.
  void finish();
  // Summaries added since the last finish(): a bound on the headers still
  // on their way to the store.
  std::size_t unfinished() const { return unfinished_; }

 private:
  struct Group {
    std::vector<imap::MessageSummary> summaries;
    bool made = false;  // its headers are made: the store reads it no more
  };
  void freeMade(bool waiting);
  void storeInOrder();

  Make make_;
  Save save_;
  // Added and freed on the caller's thread; the store reads only the groups
  // it was handed, so this outlives every read of them.
  std::deque<Group> groups_;
  std::size_t unfinished_ = 0;

  std::mutex lock_;  // guards what follows and every Group::made
  std::condition_variable changed_;
  std::vector<Group*> queued_;  // in order, not yet taken by the store
  bool storing_ = false;        // the store holds groups it took
  bool closing_ = false;
  std::exception_ptr failure_;
  std::thread store_;  // from the first group on
};

}  // namespace quillmere
