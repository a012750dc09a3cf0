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
// way in the same write with the target's UIDNEXT: an op the user
// cancelled or replaced since the batch was read is not sent.
MoveEntries startedMoves(Store& store, const MoveEntries& entries, size_t start, size_t end,
                         std::optional<std::uint32_t> targetUIDNext) {
  std::vector<std::int64_t> ids;
  for (size_t i = start; i < end; ++i) ids.push_back(entries[i].first->id);
  auto started = store.startMoves(ids, targetUIDNext);
  std::set<std::int64_t> live(started.begin(), started.end());
  MoveEntries chunk;
  for (size_t i = start; i < end; ++i) {
    if (live.count(entries[i].first->id)) chunk.push_back(entries[i]);
  }
  return chunk;
}

// The target's UIDNEXT as the server reports it now; none when it does not
// say or refuses to open the folder. Leaves no folder selected.
std::optional<std::uint32_t> uidNextOf(OutgoingContext& context, imap::ImapClient& client, const std::string& path) {
  context.setSelectedPath(std::nullopt);
  try {
    auto opened = client.examine(path);
    if (opened.uidNext != 0) return opened.uidNext;
  } catch (const imap::ImapError& error) {
    if (!isRefusal(error)) throw;
  }
  return std::nullopt;
}

// The search that finds a message's copy: its Message-ID, or for one
// without, what the server can compare of it together.
imap::ImapClient::SearchKeys keysOf(const MessageIdentity& identity, std::optional<std::uint32_t> fromUID) {
  imap::ImapClient::SearchKeys keys;
  keys.fromUID = fromUID;
  if (identity.hasOwnMessageID()) {
    keys.messageID = identity.messageID;
    return keys;
  }
  keys.from = identity.fromEmail;
  keys.subject = identity.subject;
  keys.sentOn = Date::fromUnix(identity.date);
  if (identity.size > 0 && identity.size <= UINT32_MAX) keys.size = static_cast<std::uint32_t>(identity.size);
  return keys;
}

// Where the copies of moved messages are in the target. A MOVE and a COPY
// keep the order of their messages, so the entries (in the order they were
// sent) take the target's UIDs from the UIDNEXT recorded before, one to
// one, when there are exactly as many; otherwise each message is searched
// for, and messages that look alike (the same Message-ID twice) take their
// matches in order when there are exactly as many. Nothing is guessed: an
// entry with no match, or with a count that does not fit, has no UID.
struct Placement {
  std::map<std::int64_t, std::uint32_t> uids;  // op id → the copy's UID
  std::set<std::int64_t> uncertain;            // ops with matches that did not fit
};

Placement placeCopies(OutgoingContext& context, imap::ImapClient& client, const std::string& targetPath,
                      MoveEntries entries, const std::map<std::int64_t, MessageIdentity>& identities,
                      std::optional<std::uint32_t> uidNext) {
  Placement placed;
  if (entries.empty()) return placed;
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::pair(a.first->targetUIDNext.value_or(0), a.second) <
           std::pair(b.first->targetUIDNext.value_or(0), b.second);
  });
  context.select(targetPath, client);
  std::vector<std::uint32_t> fresh;
  if (uidNext) {
    imap::ImapClient::SearchKeys arrived;
    arrived.fromUID = uidNext;
    fresh = client.search(arrived);
  }
  if (uidNext && fresh.size() == entries.size()) {
    for (size_t i = 0; i < entries.size(); ++i) placed.uids[entries[i].first->id] = fresh[i];
    return placed;
  }
  std::map<std::string, MoveEntries> alike;
  for (const auto& entry : entries) {
    auto identity = identities.find(entry.first->messageRowID);
    if (identity == identities.end()) continue;
    const auto& i = identity->second;
    std::string key = i.hasOwnMessageID() ? "id " + i.messageID
                                          : "local " + i.fromEmail + "\n" + i.subject + "\n" +
                                                std::to_string(i.date) + "\n" + std::to_string(i.size);
    alike[key].push_back(entry);
  }
  std::set<std::uint32_t> taken;
  for (const auto& [key, group] : alike) {
    std::vector<std::uint32_t> found;
    try {
      for (auto uid : client.search(keysOf(identities.at(group.front().first->messageRowID), uidNext))) {
        if (!taken.count(uid)) found.push_back(uid);
      }
    } catch (const imap::ImapError& error) {
      if (!isRefusal(error)) throw;
      for (const auto& entry : group) placed.uncertain.insert(entry.first->id);
      continue;
    }
    if (found.size() != group.size()) {
      if (!found.empty()) {
        for (const auto& entry : group) placed.uncertain.insert(entry.first->id);
      }
      continue;
    }
    for (size_t i = 0; i < group.size(); ++i) {
      placed.uids[group[i].first->id] = found[i];
      taken.insert(found[i]);
    }
  }
  return placed;
}

// Where a message on its way stands in its source folder.
enum class InSource { gone, kept, marked };  // marked: \Deleted, not yet expunged

std::map<std::uint32_t, InSource> sourceStates(imap::ImapClient& client, const MoveEntries& entries) {
  std::map<std::uint32_t, InSource> states;
  std::set<std::uint32_t> uids;
  for (const auto& entry : entries) {
    states[entry.second] = InSource::gone;
    uids.insert(entry.second);
  }
  if (uids.empty()) return states;
  for (const auto& summary : client.fetchByUID(*uids.begin(), *uids.rbegin(), imap::FetchItems::flagsOnly())) {
    if (!summary.uid || !uids.count(*summary.uid)) continue;
    states[*summary.uid] = summary.hasFlag("\\Deleted") ? InSource::marked : InSource::kept;
  }
  return states;
}

// Moves an earlier push handed to the server without recording the answer
// (the program stopped, or the connection dropped, while they were on their
// way), and moves whose copy was not found yet. The source folder says what
// happened: a message still there, unmarked, was not moved, unless the
// server lacks MOVE and may have copied it; its op then waits again, for
// the folder the user last chose. A copy found in the target (placeCopies)
// confirms the move, which queues the user's later choice as a move of its
// own; a COPY interrupted before its message left the source is finished
// (\Deleted and UID EXPUNGE), or, when the user has put the message back
// meanwhile, undone by deleting the copy. A message gone whose copy cannot
// be told apart keeps its row and the user's choice (Store::awaitMovedCopy).
// Whether there were any: the queue has changed then.
bool settleUnansweredMoves(OutgoingContext& context, imap::ImapClient& client, const std::vector<PendingOp>& batch) {
  Store& store = *context.store;
  std::vector<std::int64_t> rows;
  for (const auto& op : batch) {
    if (op.kind == PendingOp::Kind::move && op.inFlight) rows.push_back(op.messageRowID);
  }
  if (rows.empty()) return false;
  auto locations = store.locations(rows);
  auto identities = store.identities(rows);
  std::map<MoveKey, MoveEntries> groups;
  for (const auto& op : batch) {
    if (op.kind != PendingOp::Kind::move || !op.inFlight) continue;
    auto location = locations.find(op.messageRowID);
    if (location == locations.end() || !op.targetFolderID ||
        (!op.awaitingCopy && !context.serverHasPath(location->second.folderPath))) {
      store.moveNotMade(op.id);  // the move phase's own rules take it off the queue
      continue;
    }
    groups[MoveKey{location->second.folderPath, *op.targetFolderID}].emplace_back(&op, location->second.uid);
  }
  const bool copies = !client.hasCapability("MOVE");  // COPY, \Deleted, EXPUNGE
  const bool expunges = client.hasCapability("UIDPLUS");
  for (const auto& [key, entries] : groups) {
    auto target = store.folder(key.target);
    if (!target || !context.serverHasPath(target->path)) {
      // The target is gone, and with it what the server moved there.
      for (const auto& [op, uid] : entries) {
        if (op->awaitingCopy) {
          store.deleteMessages({op->messageRowID});
        } else {
          store.moveNotMade(op->id);
        }
      }
      continue;
    }
    std::map<std::uint32_t, InSource> states;
    if (context.serverHasPath(key.path)) {
      try {
        context.select(key.path, client);
        states = sourceStates(client, entries);
      } catch (const imap::ImapError& error) {
        if (!isRefusal(error)) throw;
        // The source cannot be asked: the moves wait again, and the move
        // phase counts the refusal.
        for (const auto& entry : entries) {
          if (!entry.first->awaitingCopy) store.moveNotMade(entry.first->id);
        }
        continue;
      }
    }
    auto stateOf = [&](std::uint32_t uid) {
      auto found = states.find(uid);
      return found == states.end() ? InSource::gone : found->second;
    };
    std::optional<std::uint32_t> uidNext;
    bool everyUIDNext = true;
    for (const auto& entry : entries) {
      everyUIDNext = everyUIDNext && entry.first->targetUIDNext;
      if (entry.first->targetUIDNext) uidNext = std::min(uidNext.value_or(UINT32_MAX), *entry.first->targetUIDNext);
    }
    if (!everyUIDNext) uidNext.reset();
    // A copy of a message still in the source is looked for only among
    // what arrived in the target since the move went out: an older copy
    // there must never be taken for it (and deleted on an Undo).
    MoveEntries candidates;
    for (const auto& entry : entries) {
      auto state = stateOf(entry.second);
      if (state == InSource::gone || (uidNext && (state == InSource::marked || copies))) candidates.push_back(entry);
    }
    auto placed = placeCopies(context, client, target->path, candidates, identities, uidNext);

    // Copies made while their source is still there: finished where the user
    // still wants the message elsewhere, undone where it is back.
    std::vector<std::uint32_t> copiesToDelete, sourcesToUnmark, sourcesToMark, sourcesToExpunge;
    for (const auto& [op, uid] : entries) {
      auto state = stateOf(uid);
      if (state == InSource::gone) continue;
      auto copy = placed.uids.find(op->id);
      auto identity = identities.find(op->messageRowID);
      const bool backInSource = identity != identities.end() &&
                                identity->second.effectiveFolderID == locations.at(op->messageRowID).folderID;
      if (copy != placed.uids.end() && backInSource) {
        copiesToDelete.push_back(copy->second);
        if (state == InSource::marked) sourcesToUnmark.push_back(uid);
      } else if (copy != placed.uids.end() || state == InSource::marked) {
        if (state == InSource::kept) sourcesToMark.push_back(uid);
        sourcesToExpunge.push_back(uid);
      }
    }
    if (!expunges) {  // a plain EXPUNGE would also remove what others marked
      copiesToDelete.clear();
      sourcesToMark.clear();
      sourcesToExpunge.clear();
    }
    if (!copiesToDelete.empty()) {
      context.select(target->path, client);
      client.storeFlags({"\\Deleted"}, imap::UIDSet(copiesToDelete), imap::StoreMode::add);
      client.expunge(imap::UIDSet(copiesToDelete));
    }
    if (!sourcesToUnmark.empty() || !sourcesToMark.empty() || !sourcesToExpunge.empty()) {
      context.select(key.path, client);
      if (!sourcesToUnmark.empty()) {
        client.storeFlags({"\\Deleted"}, imap::UIDSet(sourcesToUnmark), imap::StoreMode::remove);
      }
      if (!sourcesToMark.empty()) client.storeFlags({"\\Deleted"}, imap::UIDSet(sourcesToMark), imap::StoreMode::add);
      if (!sourcesToExpunge.empty()) client.expunge(imap::UIDSet(sourcesToExpunge));
    }
    std::set<std::uint32_t> expunged(sourcesToExpunge.begin(), sourcesToExpunge.end());
    int confirmed = 0, waiting = 0, notMade = 0;
    for (const auto& [op, uid] : entries) {
      auto state = stateOf(uid);
      auto copy = placed.uids.find(op->id);
      const bool moved = state == InSource::gone || expunged.count(uid);
      if (moved && copy != placed.uids.end()) {
        store.completeMove(op->id, op->messageRowID, key.target, copy->second);
        ++confirmed;
      } else if (moved) {
        store.awaitMovedCopy(op->id);
        ++waiting;
      } else if (!placed.uncertain.count(op->id) || !copies) {
        store.moveNotMade(op->id);
        ++notMade;
      }
      // else: a copy may have been made and cannot be told apart; the move
      // stays on its way and the next push asks again.
    }
    Log::sync().info("moves on their way settled: %d made, %d not made, %d waiting for their copy", confirmed,
                     notMade, waiting);
    store.joinMovedCopies(key.target);
    context.requestFullSync();
  }
  return true;
}

void pushMoves(OutgoingContext& context, imap::ImapClient& client, const std::vector<PendingOp>& batch,
               const Locations& locations) {
  Store& store = *context.store;
  std::map<MoveKey, MoveEntries> groups;
  for (const auto& op : batch) {
    if (op.kind != PendingOp::Kind::move || op.inFlight) continue;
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
    // Only the role folders are made when missing. A folder the user chose
    // that the server no longer lists was renamed or deleted by another
    // client: listing again gives its moves up, and they show where they were.
    auto targetGone = [&] {
      if (target->role != FolderRole::other) return false;
      context.refreshFolders(client);
      return !context.serverHasPath(target->path);
    };
    if (!context.serverHasPath(target->path) && targetGone()) continue;
    try {
      context.ensureFolder(*target, client);
      for (size_t start = 0; start < entries.size(); start += kChunk) {
        auto uidNext = uidNextOf(context, client, target->path);
        context.select(key.path, client);
        auto chunk = startedMoves(store, entries, start, std::min(entries.size(), start + kChunk), uidNext);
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
        // A server without UIDPLUS reports no new UIDs: the copies are found
        // as a settling finds them.
        MoveEntries unreported;
        for (const auto& entry : chunk) {
          if (!moved.count(entry.second) && !kept.count(entry.second)) unreported.push_back(entry);
        }
        Placement placed;
        if (!unreported.empty()) {
          std::vector<std::int64_t> rows;
          for (const auto& entry : unreported) rows.push_back(entry.first->messageRowID);
          placed = placeCopies(context, client, target->path, unreported, store.identities(rows), uidNext);
        }
        size_t confirmed = 0;
        for (const auto& [entryOp, uid] : chunk) {
          const PendingOp& op = *entryOp;
          std::optional<std::uint32_t> newUID;
          if (auto found = moved.find(uid); found != moved.end()) newUID = found->second;
          if (auto found = placed.uids.find(op.id); found != placed.uids.end()) newUID = found->second;
          if (!newUID && kept.count(uid)) {
            store.failOp(op.id);  // nothing was moved: the row stays with its move queued
          } else if (!newUID) {
            store.awaitMovedCopy(op.id);
          } else {
            store.completeMove(op.id, op.messageRowID, key.target, *newUID);
          }
          if (context.afterMoveStep) context.afterMoveStep(++confirmed);
        }
        if (!placed.uids.empty() || !unreported.empty()) store.joinMovedCopies(key.target);
      }
      context.requestFullSync();
    } catch (const imap::ImapError& error) {
      if (!isRefusal(error)) throw;
      // A refused move into a folder deleted since the last listing.
      if (targetGone()) continue;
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
