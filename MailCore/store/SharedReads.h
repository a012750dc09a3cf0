#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "store/Store.h"

namespace quillmere {

// The reads of a snapshot that its query's list does not change (counts,
// latest unread, accounts, outbox), kept from the newest computation so that
// a snapshot of another query can take them instead of reading them again
// (store-internal). Kept reads are valid only for the same account filter,
// while no write has committed a change since, and until time alone would
// change them (a snooze or a follow-up falling due). Any thread.
class Store::SharedReads {
 public:
  // What keep() stored, with the tables it read added to `tables`, when it
  // is still valid at `now` after `commitCount` commits.
  std::optional<Snapshot> find(const std::optional<std::string>& accountID, Date now, std::uint64_t commitCount,
                               std::set<std::string>& tables) const {
    std::lock_guard guard(lock_);
    if (!kept_ || kept_->commitCount != commitCount || kept_->accountID != accountID) return std::nullopt;
    if (now < kept_->computedAt || (kept_->changesAt && now >= *kept_->changesAt)) return std::nullopt;
    tables.insert(kept_->tables.begin(), kept_->tables.end());
    return kept_->reads;
  }

  // Replaces what is kept. `reads` holds only the shared fields, read at
  // `computedAt` by a read begun after `commitCount` commits; `changesAt` is
  // the first moment after it at which time alone changes them.
  void keep(const Snapshot& reads, const std::optional<std::string>& accountID, Date computedAt,
            std::optional<Date> changesAt, std::uint64_t commitCount, const std::set<std::string>& tables) {
    std::lock_guard guard(lock_);
    kept_ = Kept{reads, accountID, computedAt, changesAt, commitCount, tables};
  }

 private:
  struct Kept {
    Snapshot reads;
    std::optional<std::string> accountID;
    Date computedAt;
    std::optional<Date> changesAt;
    std::uint64_t commitCount = 0;
    std::set<std::string> tables;
  };

  mutable std::mutex lock_;
  std::optional<Kept> kept_;  // protected by lock_
};

}  // namespace quillmere
