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

// Headers made from fetched summaries and stored, in the order given, while
// the caller goes on reading the server: a thread makes each group's headers
// as it comes, another stores them. The groups made while the store was
// busy go in together, one write for all, so a store that fell behind
// catches up. Making costs about a fifth of storing; made on the store's
// own thread, a store behind the reader kept the making waiting too, and
// with it the freeing of the summaries, and what was left of both when the
// last answer came in was what the backfill waited for. A thread per group
// instead cost the reading thread a thread's start for every group. The
// summaries are freed on the caller's thread, which allocated them: freed
// on another thread they slowed the next fetch to about half its speed
// (contention in the allocator).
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
    bool made = false;  // its headers are made: nothing reads it any more
  };
  void freeMade(bool waiting);
  void makeInOrder();
  void storeInOrder();

  Make make_;
  Save save_;
  // Added and freed on the caller's thread; the maker reads only the groups
  // it was handed, so this outlives every read of them.
  std::deque<Group> groups_;
  std::size_t unfinished_ = 0;

  std::mutex lock_;  // guards what follows and every Group::made
  std::condition_variable changed_;
  std::vector<Group*> queued_;  // in order, not yet taken by the maker
  bool making_ = false;         // the maker holds groups it took
  std::vector<std::vector<PreparedHeader>> made_;  // in order, not yet taken by the store
  bool storing_ = false;        // the store holds headers it took
  bool madeAll_ = false;        // the maker has stopped: nothing more comes to the store
  bool closing_ = false;
  bool storeFailed_ = false;    // nothing more is stored until finish()
  std::exception_ptr failure_;
  std::thread maker_;  // both from the first group on
  std::thread store_;
};

}  // namespace quillmere
