#include "engine/PushChanges.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/imap/ImapClient.h"
#include "net/imap/ImapError.h"
#include "platform/Log.h"
#include "store/Store.h"

namespace quillmere {
namespace {

constexpr size_t kChunk = 50;

const char* imapFlag(const std::string& name) {
  if (name == "seen") return "\\Seen";
  if (name == "flagged") return "\\Flagged";
  return "\\Answered";
}

// A refusal that leaves the connection usable; anything else ends the push.
bool isRefusal(const imap::ImapError& error) { return !error.isConnectionFailure(); }

struct FlagChange {
  const PendingOp* op;
  bool value;
  const char* flag;
};

using Locations = std::map<std::int64_t, MessageLocation>;

void pushFlags(OutgoingContext& context, imap::ImapClient& client, const std::vector<PendingOp>& batch,
               const Locations& locations) {
  Store& store = *context.store;
  std::unordered_map<std::string, FlagChange> latest;
  std::map<std::int64_t, int> remaining;
  for (const auto& op : batch) {
    if (op.kind != PendingOp::Kind::flags) continue;
    remaining.try_emplace(op.id, 0);
    std::string row = std::to_string(op.messageRowID);
    if (op.seen) latest.insert_or_assign(row + "|seen", FlagChange{&op, *op.seen, "seen"});
    if (op.flagged) latest.insert_or_assign(row + "|flagged", FlagChange{&op, *op.flagged, "flagged"});
    // Clearing \Answered is never pushed.
    if (op.answered.value_or(false)) latest.insert_or_assign(row + "|answered", FlagChange{&op, true, "answered"});
  }

  // Ordered by path first, so one folder's groups follow each other and need
  // one SELECT between them.
  std::map<FlagKey, std::vector<std::pair<std::uint32_t, std::int64_t>>> groups;
  for (const auto& [key, change] : latest) {
    auto location = locations.find(change.op->messageRowID);
    if (location == locations.end()) continue;
    groups[FlagKey{location->second.folderPath, change.flag, change.value}].emplace_back(location->second.uid,
                                                                                         change.op->id);
    ++remaining[change.op->id];
  }
  std::vector<std::int64_t> nothingToSend;
  for (const auto& [id, count] : remaining) {
    if (count == 0) nothingToSend.push_back(id);
  }
  if (!nothingToSend.empty()) store.completeOps(nothingToSend);

  for (auto& [key, entries] : groups) {
    std::vector<std::int64_t> ids;
    if (!context.serverHasPath(key.path)) {
      for (const auto& entry : entries) ids.push_back(entry.second);
      store.completeOps(ids);
      continue;
    }
    context.select(key.path, client);
    std::sort(entries.begin(), entries.end());
    for (size_t start = 0; start < entries.size(); start += kChunk) {
      size_t end = std::min(entries.size(), start + kChunk);
      std::vector<std::uint32_t> uids;
      for (size_t i = start; i < end; ++i) uids.push_back(entries[i].first);
      client.storeFlags({imapFlag(key.flag)}, imap::UIDSet(uids), key.on ? imap::StoreMode::add : imap::StoreMode::remove);
      std::vector<std::int64_t> done;
      for (size_t i = start; i < end; ++i) {
        if (--remaining[entries[i].second] == 0) done.push_back(entries[i].second);
      }
      if (!done.empty()) store.completeOps(done);
    }
  }
  Log::sync().info("flag changes sent: %ld", static_cast<long>(remaining.size()));
}

// The UIDs of `uids` that the move reported no new place for and that the
// selected source still holds (not marked \Deleted). A move that finds
// nothing to move also reports nothing: the message may have left before
// (a move whose confirmation a stop cut off), or nothing moved at all. Only
// a message gone from the source may lose its row; the header sync finds
// it in its new folder.
std::set<std::uint32_t> stillInSource(imap::ImapClient& client, const std::vector<std::uint32_t>& uids,
                                      const std::map<std::uint32_t, std::uint32_t>& moved) {
  std::set<std::uint32_t> unreported;
  for (auto uid : uids) {
    if (!moved.count(uid)) unreported.insert(uid);
  }
  std::set<std::uint32_t> kept;
  if (unreported.empty()) return kept;
  for (const auto& summary :
       client.fetchByUID(*unreported.begin(), *unreported.rbegin(), imap::FetchItems::flagsOnly())) {
    if (summary.uid && unreported.count(*summary.uid) && !summary.hasFlag("\\Deleted")) kept.insert(*summary.uid);
  }
  return kept;
}

using MoveEntries = std::vector<std::pair<const PendingOp*, std::uint32_t>>;

// The entries [start, end) whose ops are still queued, marked as on their
// way in the same write: an op the user cancelled or replaced since the
// batch was read is not sent.
MoveEntries startedMoves(Store& store, const MoveEntries& entries, size_t start, size_t end) {
  std::vector<std::int64_t> ids;
  for (size_t i = start; i < end; ++i) ids.push_back(entries[i].first->id);
  auto started = store.startMoves(ids);
  std::set<std::int64_t> live(started.begin(), started.end());
  MoveEntries chunk;
  for (size_t i = start; i < end; ++i) {
    if (live.count(entries[i].first->id)) chunk.push_back(entries[i]);
  }
  return chunk;
}

// The UID of the message with this Message-ID in the folder (the highest,
// should there be several); none without a Message-ID, when the folder has
// no such message or the server refuses to select or search it.
std::optional<std::uint32_t> uidByMessageID(OutgoingContext& context, imap::ImapClient& client,
                                            const std::string& path, const std::string& messageID) {
  if (messageID.empty()) return std::nullopt;
  try {
    context.select(path, client);
    auto found = client.searchHeader("Message-ID", messageID);
    if (found.empty()) return std::nullopt;
    return *std::max_element(found.begin(), found.end());
  } catch (const imap::ImapError& error) {
    if (!isRefusal(error)) throw;
    return std::nullopt;
  }
}

// Moves an earlier push handed to the server without recording the answer
// (the program stopped, or the connection dropped, while they were on their
// way). A message still in its source folder was not moved: its op waits
// again, for the folder the user last chose. One gone from it is looked for
// in the target by its Message-ID and the move is confirmed with the UID it
// has there, which queues the user's later choice as a move of its own; one
// found nowhere loses its row, and the header sync finds it where it went.
// Whether there were any: the queue has changed then.
bool settleUnansweredMoves(OutgoingContext& context, imap::ImapClient& client, const std::vector<PendingOp>& batch) {
  Store& store = *context.store;
  std::vector<std::int64_t> rows;
  for (const auto& op : batch) {
    if (op.kind == PendingOp::Kind::move && op.inFlight) rows.push_back(op.messageRowID);
  }
  if (rows.empty()) return false;
  auto locations = store.locations(rows);
  std::map<MoveKey, MoveEntries> groups;
  for (const auto& op : batch) {
    if (op.kind != PendingOp::Kind::move || !op.inFlight) continue;
    auto location = locations.find(op.messageRowID);
    if (location == locations.end() || !op.targetFolderID || !context.serverHasPath(location->second.folderPath)) {
      store.moveNotMade(op.id);  // the move phase's own rules take it off the queue
      continue;
    }
    groups[MoveKey{location->second.folderPath, *op.targetFolderID}].emplace_back(&op, location->second.uid);
  }
  for (const auto& [key, entries] : groups) {
    auto target = store.folder(key.target);
    std::set<std::uint32_t> kept;
    try {
      context.select(key.path, client);
      std::vector<std::uint32_t> uids;
      for (const auto& entry : entries) uids.push_back(entry.second);
      kept = stillInSource(client, uids, {});
    } catch (const imap::ImapError& error) {
      if (!isRefusal(error)) throw;
      // The source cannot be asked: the moves wait again, and the move
      // phase counts the refusal.
      for (const auto& entry : entries) store.moveNotMade(entry.first->id);
      continue;
    }
    for (const auto& [op, uid] : entries) {
      if (kept.count(uid) || !target) {
        store.moveNotMade(op->id);
        continue;
      }
      std::optional<std::uint32_t> newUID;
      if (context.serverHasPath(target->path)) {
        newUID = uidByMessageID(context, client, target->path, locations.at(op->messageRowID).messageID);
      }
      store.completeMove(op->id, op->messageRowID, key.target, newUID);
    }
    context.requestFullSync();
  }
  return true;
}

void pushMoves(OutgoingContext& context, imap::ImapClient& client, const std::vector<PendingOp>& batch,
               const Locations& locations) {
  Store& store = *context.store;
  std::map<MoveKey, MoveEntries> groups;
  for (const auto& op : batch) {
    if (op.kind != PendingOp::Kind::move) continue;
    auto location = locations.find(op.messageRowID);
    if (location == locations.end() || !op.targetFolderID) {
      store.completeOp(op.id);
      continue;
    }
    groups[MoveKey{location->second.folderPath, *op.targetFolderID}].emplace_back(&op, location->second.uid);
  }

  for (const auto& [key, entries] : groups) {
    auto target = store.folder(key.target);
    if (!target || !context.serverHasPath(key.path)) {
      for (const auto& entry : entries) store.completeOp(entry.first->id);
      continue;
    }
    try {
      context.ensureFolder(*target, client);
      context.select(key.path, client);
      for (size_t start = 0; start < entries.size(); start += kChunk) {
        auto chunk = startedMoves(store, entries, start, std::min(entries.size(), start + kChunk));
        if (chunk.empty()) continue;
        std::vector<std::uint32_t> uids;
        for (const auto& entry : chunk) uids.push_back(entry.second);
        if (context.beforeMoveSent) context.beforeMoveSent();
        auto pairs = client.move(imap::UIDSet(uids), target->path);
        if (context.afterMoveStep) context.afterMoveStep(0);
        // Select again so the next command sees the folder as the move left it.
        context.setSelectedPath(std::nullopt);
        context.select(key.path, client);
        std::map<std::uint32_t, std::uint32_t> moved(pairs.begin(), pairs.end());
        auto kept = stillInSource(client, uids, moved);
        size_t confirmed = 0;
        for (const auto& [entryOp, uid] : chunk) {
          const PendingOp& op = *entryOp;
          std::optional<std::uint32_t> newUID;
          if (auto found = moved.find(uid); found != moved.end()) newUID = found->second;
          if (!newUID && kept.count(uid)) {
            store.failOp(op.id);  // nothing was moved: the row stays with its move queued
          } else {
            store.completeMove(op.id, op.messageRowID, key.target, newUID);
          }
          if (context.afterMoveStep) context.afterMoveStep(++confirmed);
        }
      }
      context.requestFullSync();
    } catch (const imap::ImapError& error) {
      if (!isRefusal(error)) throw;
      for (const auto& entry : entries) store.failOp(entry.first->id);
    }
  }
}

void pushDeletes(OutgoingContext& context, imap::ImapClient& client, const std::vector<PendingOp>& batch,
                 const Locations& locations) {
  Store& store = *context.store;
  for (const auto& op : batch) {
    if (op.kind != PendingOp::Kind::delete_) continue;
    auto location = locations.find(op.messageRowID);
    // A message that is gone, or whose folder the server no longer lists, has
    // nothing left to delete.
    if (location == locations.end() || !context.serverHasPath(location->second.folderPath)) {
      store.completeOp(op.id);
      continue;
    }
    context.select(location->second.folderPath, client);
    imap::UIDSet one({location->second.uid});
    client.storeFlags({"\\Deleted"}, one, imap::StoreMode::add);
    // Without UIDPLUS the only expunge there is would also remove what other
    // clients marked \Deleted: the message stays marked for them to expunge.
    if (client.hasCapability("UIDPLUS")) client.expunge(one);
    store.completeOp(op.id);
  }
}

}  // namespace

void pushPendingChanges(OutgoingContext& context, imap::ImapClient& client) {
  Store& store = *context.store;
  auto batch = store.pendingOps(context.account.id);
  if (batch.empty()) return;
  if (settleUnansweredMoves(context, client, batch)) {
    batch = store.pendingOps(context.account.id);
    if (batch.empty()) return;
  }
  Log::sync().info("pushing %ld changes", static_cast<long>(batch.size()));
  std::vector<std::int64_t> rows;
  rows.reserve(batch.size());
  for (const auto& op : batch) rows.push_back(op.messageRowID);
  auto locations = store.locations(rows);

  pushFlags(context, client, batch, locations);
  pushMoves(context, client, batch, locations);
  pushDeletes(context, client, batch, locations);
}

}  // namespace quillmere
