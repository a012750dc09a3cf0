#pragma once

#include <cstdint>

namespace quillmere {

// The published SplitMix64 generator: a 64-bit state advanced by the golden
// ratio and an output mix. Deterministic for a given seed, so generated data
// is the same on every run. Not for anything secret.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  // An integer in [0, n), n > 0, without bias: multiply-shift, drawing again
  // while the low half falls below 2^64 mod n.
  std::uint64_t below(std::uint64_t n) {
    const std::uint64_t threshold = (0 - n) % n;  // 2^64 mod n
    while (true) {
      unsigned __int128 product = static_cast<unsigned __int128>(next()) * n;
      if (static_cast<std::uint64_t>(product) >= threshold) return static_cast<std::uint64_t>(product >> 64);
    }
  }

  // A real number in the closed range [a, b].
  double inRange(double a, double b) {
    constexpr std::uint64_t kSteps = std::uint64_t{1} << 53;
    std::uint64_t w = below(kSteps + 1);
    if (w == kSteps) return b;
    return a + (b - a) * static_cast<double>(w) / static_cast<double>(kSteps);
  }

 private:
  std::uint64_t state_;
};

}  // namespace quillmere
