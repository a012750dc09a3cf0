#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "store/Store.h"

namespace quillmere {

// A whole-store read kept for as long as no write commits a change
// (store-internal). It is kept with the commit count found before its read
// began, and that read saw at least those commits: while the count stays
// the same, the kept value is what a new read would find. Only for stores
// whose every writer counts its commits here (not a read-only store). Any
// thread.
template <class T>
class Store::KeptRead {
 public:
  std::optional<T> find(std::uint64_t commitCount) const {
    std::lock_guard guard(lock_);
    if (!kept_ || keptAt_ != commitCount) return std::nullopt;
    return kept_;
  }

  void keep(std::uint64_t commitCount, const T& value) {
    std::lock_guard guard(lock_);
    kept_ = value;
    keptAt_ = commitCount;
  }

 private:
  mutable std::mutex lock_;
  std::optional<T> kept_;       // protected by lock_
  std::uint64_t keptAt_ = 0;    // protected by lock_
};

}  // namespace quillmere
