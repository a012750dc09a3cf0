#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.h"
#include "model/OutgoingMessage.h"
#include "store/MessageLocation.h"
#include "store/OutboxItem.h"

namespace quillmere {

class Store;

// Store operations that let the program carry on after it was stopped at
// any moment (killed, or the computer switched off): a send cut off before
// the server answered, an Undo whose reopened composer had not saved yet,
// a move confirmed only in part, a draft deleted while it was uploaded.
// Each is one transaction of `store`, like Store's own operations, and
// throws the database layer's error. Any thread.
namespace StopRecovery {

// A claimed outbox item whose sender stopped before the server's answer:
// the Message-ID it was going out with.
struct InterruptedOutgoing {
  std::int64_t id = 0;
  OutgoingMessage message;
  std::string messageID;
};

// Store::claimOutgoing that also records `messageID` as the Message-ID the
// item goes out with, unless an earlier claim recorded one; the message
// returned carries the recorded one, so every try sends the same id.
std::optional<OutgoingMessage> claimOutgoing(Store& store, std::int64_t id, Date now, const std::string& messageID);

// Records that the claimed item's message (`bytes`, as they go) is being
// handed to the server: from here on it may have gone out. The bytes stay
// with the item (failed or not) until it is claimed again or removed.
void handOverOutgoing(Store& store, std::int64_t id, std::string_view bytes);

// Puts the account's claimed items that were never handed over back in the
// queue (no claim, the attempt not counted): their sender stopped before any
// of the message left the machine. Only claims made with claimOutgoing
// above record a hand-over; others are left to the stale release. The number of items. Only the account's
// own sender may ask, and only between its sends.
int requeueNeverHandedOver(Store& store, const std::string& accountID);

// The account's claimed items that were handed over but whose acceptance was
// never recorded, oldest first: their sender stopped while it talked to the
// server, so each may or may not have gone out. Only the account's own
// sender may ask, and only between its sends (its claims are then all
// interrupted ones).
std::vector<InterruptedOutgoing> interruptedOutgoing(Store& store, const std::string& accountID);

// The account's failed items whose handed-over message is known to have gone
// out after all: a stored message is it or refers to it (a reply, a copy
// filed by the server). Their kept bytes make the Sent copy.
std::vector<AcceptedOutgoing> handedOverAndSeen(Store& store, const std::string& accountID);

// The undo of a send: deletes the outbox item while no sender has claimed
// it and, in the same transaction, stores `draft` as Store::saveDraft(draftID)
// does (saved at `now`), so the message is never only in memory. The draft's id; absent,
// with nothing written, when the item is gone or being sent.
std::optional<std::int64_t> takeBackOutgoing(Store& store, std::int64_t id, std::optional<std::int64_t> draftID,
                                             const OutgoingMessage& draft, Date now);

// Whether the draft row exists and is not marked deleted.
bool hasLiveDraft(Store& store, std::int64_t id);

// The Message-ID the draft's copies are appended under: the one recorded
// before, else `candidate`, recorded now (before the append it is for, so a
// stop right after that append leaves the copy findable). Absent when the
// draft row is gone.
std::optional<std::string> draftUploadMessageID(Store& store, std::int64_t id, const std::string& candidate);

// The UIDs of `server` inside `range` that no row of the folder holds,
// ascending: messages the store lost track of, for the header sync to
// fetch again. The copies of deleted drafts are not among them.
std::vector<std::uint32_t> untrackedUIDs(Store& store, std::int64_t folderID, UIDRange range,
                                         const std::vector<ServerFlags>& server);

}  // namespace StopRecovery
}  // namespace quillmere
