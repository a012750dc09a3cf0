#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace quillmere::testing {

// Watches this process's resident memory while a test floods it: samples it
// every few milliseconds from /proc, keeps the highest, and calls `onPast`
// once (on the watching thread) should it grow more than `bound` bytes above
// where it was at the start, so the test can stop what grows before the
// machine runs out. Stops and joins in the destructor.
class MemoryWatch {
 public:
  MemoryWatch(uint64_t bound, std::function<void()> onPast);
  ~MemoryWatch();
  MemoryWatch(const MemoryWatch&) = delete;
  MemoryWatch& operator=(const MemoryWatch&) = delete;

  // The most the process held above its start so far, in bytes.
  uint64_t peakGrowth() const;

  static uint64_t residentBytes();

 private:
  const uint64_t start_;
  std::atomic<uint64_t> peak_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace quillmere::testing
