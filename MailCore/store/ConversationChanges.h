#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "store/SummaryStatement.h"
#include "store/sql/Database.h"

namespace quillmere {

// Which conversations the writer's commits changed (store-internal), so that
// what live snapshots keep per conversation is read again for those only.
//
// The writer connection reports, inside each write, every conversation whose
// rows the write inserts, deletes or changes in a column a snapshot reads;
// a change to the folder roles or the accounts changes every conversation.
// Each report carries the number the commit will have, known before any read
// can see the commit. A read that asks after its first statement therefore
// finds every change it sees listed (and perhaps some it does not see yet).
// Any thread.
class ConversationChanges {
 public:
  // Makes the writer connection report its changes here, for as long as the
  // connection lives. Run once, after the migrations.
  static void attach(const std::shared_ptr<ConversationChanges>& changes, sql::Database& database);

  struct Since {
    bool all = false;           // every conversation may have changed
    ConversationKeys keys;      // otherwise these, each once
  };
  // The conversations changed by commits numbered above `after`, writes not
  // yet committed included; `all` when more than `most` did.
  Since since(std::uint64_t after, size_t most) const;
  // Whether a commit numbered above `after` (or a write not yet committed)
  // can have changed which conversations a folder's or role's list shows or
  // their order; a change of unread state alone cannot.
  bool reorderedSince(std::uint64_t after) const;

 private:
  struct Change {
    std::uint64_t number;
    std::string accountID;
    std::string threadKey;
  };
  // Older changes are forgotten: asking for them answers `all`.
  static constexpr size_t kMaxChanges = 20'000;

  void changed(std::string accountID, std::string threadKey, bool reorders);
  void changedAll();

  const sql::Database* database_ = nullptr;
  mutable std::mutex lock_;
  std::deque<Change> changes_;          // by number; protected by lock_
  std::uint64_t lastChangeOfAll_ = 0;   // protected by lock_
  std::uint64_t lastReorder_ = 0;       // protected by lock_
  std::uint64_t forgottenUpTo_ = 0;     // protected by lock_
};

}  // namespace quillmere
