#pragma once
#include <cstdint>
#include <string>

#include "engine/OutgoingContext.h"

namespace quillmere {

namespace imap {
class ImapClient;
}

// Carries the account's queued local changes (flags, moves, deletes) to its
// IMAP server and takes each off the queue once the server has it. Flag
// changes are grouped by folder, flag and value into UID STOREs of at most
// 50 UIDs (only the newest change of a flag of a message is sent); moves by
// source and target into MOVEs of at most 50 UIDs (COPY, \Deleted and UID
// EXPUNGE where the server lacks MOVE), the moved rows taking the UIDs the
// server reports; deletes are \Deleted plus UID EXPUNGE of that one UID, so
// other messages marked \Deleted by someone else are never expunged.
//
// A move is marked as on its way (in the store), with the target's UIDNEXT,
// just before its command goes out, and a move cancelled locally before that
// is not sent. A move an earlier push left on its way without its answer (a
// stop, a dropped connection) is settled first, by asking the server where
// its message is: still in the source (not moved; where the server lacks
// MOVE, perhaps copied), or in the target. Copies are found without
// guessing: one to one onto the UIDs from the recorded UIDNEXT up when the
// count fits exactly, else by Message-ID (or sender, subject, date and size
// for a message without one) when exactly as many match. A copy found while
// its source is still there is finished (\Deleted, UID EXPUNGE), or deleted
// when the user has put the message back. A moved message whose copy cannot
// be told apart keeps the user's last choice until a header sync of the
// target joins it to its copy (Store::awaitMovedCopy).
//
// A refused move counts one failed attempt on its group's operations and the
// push goes on; any other failure (a lost connection, a time-out, a store
// error, a refused flag or delete command) is thrown, keeping every write
// made before it. Runs on the session's loop thread.
void pushPendingChanges(OutgoingContext& context, imap::ImapClient& client);

// The keys the flag and move groups are made by.
struct FlagKey {
  std::string path;
  std::string flag;  // "seen", "flagged" or "answered"
  bool on = false;
  bool operator==(const FlagKey&) const = default;
  auto operator<=>(const FlagKey&) const = default;
};
struct MoveKey {
  std::string path;
  std::int64_t target = 0;
  bool operator==(const MoveKey&) const = default;
  auto operator<=>(const MoveKey&) const = default;
};

}  // namespace quillmere
