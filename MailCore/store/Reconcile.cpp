#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/StopRecovery.h"
#include "store/Store.h"

namespace quillmere {

using sql::Connection;
using sql::Row;

namespace {

// The writer's page cache held to a small size while `c` reads a folder's
// stored rows once over: a large folder's rows would otherwise fill the whole
// cache on every pass, with pages no later write wants.
class SmallPageCache {
 public:
  explicit SmallPageCache(Connection& c) : c_(c), size_(c.int64("PRAGMA cache_size").value_or(0)) {
    c_.execute("PRAGMA cache_size = -" + std::to_string(kKibibytes));
  }
  ~SmallPageCache() {
    try {
      c_.execute("PRAGMA cache_size = " + std::to_string(size_));
    } catch (const sql::DatabaseError&) {
      // Only the cache's size is lost; the connection goes on with the small one.
    }
  }
  SmallPageCache(const SmallPageCache&) = delete;
  SmallPageCache& operator=(const SmallPageCache&) = delete;

 private:
  static constexpr int kKibibytes = 2048;
  Connection& c_;
  std::int64_t size_;
};

}  // namespace

void Store::reconcile(std::int64_t folderID, UIDRange range, const std::vector<ServerFlags>& server) {
  writer().write([&](Connection& c) {
    // Rows with a live queued change keep their local state; an op that has
    // used up its attempts no longer shields its row.
    std::unordered_set<std::int64_t> queued;
    c.each("SELECT DISTINCT messageRowId FROM op WHERE attempts < ?", [&](const Row& row) { queued.insert(row.int64(0)); },
           kMaxOpAttempts);

    struct Stored {
      std::int64_t id;
      bool seen, flagged, answered;
    };
    std::unordered_map<std::uint32_t, Stored> byUID;
    {
      SmallPageCache smallCache(c);
      c.each("SELECT id, uid, seen, flagged, answered, pendingFolderId FROM message WHERE folderId = ? AND uid BETWEEN ? AND ?",
             [&](const Row& row) {
               byUID[static_cast<std::uint32_t>(row.int64(1))] = Stored{row.int64(0), row.boolean(2), row.boolean(3), row.boolean(4)};
             },
             folderID, range.lower, range.upper);
    }

    std::unordered_set<std::uint32_t> present;
    for (const auto& flags : server) {
      present.insert(flags.uid);
      auto found = byUID.find(flags.uid);
      if (found == byUID.end() || queued.count(found->second.id)) continue;
      Stored& row = found->second;
      if (row.seen == flags.seen && row.flagged == flags.flagged && row.answered == flags.answered) continue;
      c.run("UPDATE message SET seen = ?, flagged = ?, answered = ? WHERE id = ?", flags.seen, flags.flagged,
            flags.answered, row.id);
      row.seen = flags.seen;
      row.flagged = flags.flagged;
      row.answered = flags.answered;
    }
    for (const auto& [uid, row] : byUID) {
      if (present.count(uid) || queued.count(row.id)) continue;
      c.run("DELETE FROM message WHERE id = ?", row.id);
    }
  });
}

std::vector<std::uint32_t> StopRecovery::untrackedUIDs(Store& store, std::int64_t folderID, UIDRange range,
                                                       const std::vector<ServerFlags>& server) {
  std::unordered_set<std::uint32_t> stored;
  store.writer().read([&](Connection& c) {
    c.each("SELECT uid FROM message WHERE folderId = ? AND uid BETWEEN ? AND ?",
           [&](const Row& row) { stored.insert(static_cast<std::uint32_t>(row.int64(0))); }, folderID, range.lower,
           range.upper);
    // The copy of a deleted draft lost its row on purpose and goes with the
    // next upload step.
    c.each("SELECT d.serverUID FROM draft d JOIN folder f ON f.accountId = d.accountId AND f.role = 'drafts'\n"
           "WHERE f.id = ? AND d.deleted = 1 AND d.serverUID IS NOT NULL",
           [&](const Row& row) { stored.insert(static_cast<std::uint32_t>(row.int64(0))); }, folderID);
    return 0;
  });
  std::set<std::uint32_t> untracked;
  for (const auto& flags : server) {
    if (flags.uid >= range.lower && flags.uid <= range.upper && !stored.count(flags.uid)) untracked.insert(flags.uid);
  }
  return std::vector<std::uint32_t>(untracked.begin(), untracked.end());
}

}  // namespace quillmere
