/*
 * Samples resident memory on a thread of its own and keeps the peak in an atomic that other
 * threads can read meanwhile.
 */
#include "tests/support/MemoryWatch.h"

#include <chrono>
#include <fstream>
#include <string>

namespace quillmere::testing {

uint64_t MemoryWatch::residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Parsing skips the blanks and stops before the unit, so "1234 kB" gives 1234 * 1024 = 1263616
    // bytes.
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // "VmRSS:  1234 kB"
  }
  return 0;
}

MemoryWatch::MemoryWatch(uint64_t bound, std::function<void()> onPast) : start_(residentBytes()), peak_(start_) {
  thread_ = std::thread([this, bound, onPast = std::move(onPast)] {
    bool told = false;
    while (!stopping_) {
      uint64_t now = residentBytes();
      if (now > peak_) peak_ = now;
      if (!told && now > start_ + bound) {
        told = true;
        // No samples are taken while the callback runs, so a slow one can hide a peak.
        if (onPast) onPast();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
}

MemoryWatch::~MemoryWatch() {
  // Must come before the join, or the loop would never end.
  stopping_ = true;
  thread_.join();
}

uint64_t MemoryWatch::peakGrowth() const { return peak_ > start_ ? peak_ - start_ : 0; }

}  // namespace quillmere::testing
