#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>

namespace quillmere::Background {

// Work queued to run as Background tasks, at most `width` at a time, in the
// order queued. Each piece of work gets its task's stop token, asked when
// the application ends; work still queued then, or when the lane goes, is
// dropped. Any thread.
class Lane {
 public:
  explicit Lane(int width);
  // Drops what is queued and waits for the work under way.
  ~Lane();
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;

  void post(std::function<void(std::stop_token)> work);
  // Waits until no work runs or the limit passes; true when none runs.
  bool waitUntilIdle(std::chrono::milliseconds limit);

 private:
  // A task of the lane: runs queued work until none is left or `stop` is asked.
  void drain(const std::stop_token& stop);

  const int width_;
  // State below is protected by lock_.
  std::mutex lock_;
  std::condition_variable idle_;
  std::deque<std::function<void(std::stop_token)>> queued_;
  int running_ = 0;
  bool closed_ = false;  // being destroyed: nothing queued starts
};

}  // namespace quillmere::Background
