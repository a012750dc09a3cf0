#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Date.h"
#include "model/OutgoingMessage.h"
#include "store/MessageLocation.h"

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

// The account's items claimed with a Message-ID whose acceptance was never
// recorded, oldest first: their sender stopped while it talked to the
// server, so each may or may not have gone out. Only the account's own
// sender may ask, and only between its sends (its claims are then all
// interrupted ones).
std::vector<InterruptedOutgoing> interruptedOutgoing(Store& store, const std::string& accountID);

// The undo of a send: deletes the outbox item while no sender has claimed
// it and, in the same transaction, stores `draft` as Store::saveDraft(draftID)
// does (saved at `now`), so the message is never only in memory. The draft's id; absent,
// with nothing written, when the item is gone or being sent.
std::optional<std::int64_t> takeBackOutgoing(Store& store, std::int64_t id, std::optional<std::int64_t> draftID,
                                             const OutgoingMessage& draft, Date now);

// Whether the draft row still exists (live or marked deleted).
bool hasDraft(Store& store, std::int64_t id);

// The UIDs of `server` inside `range` that no row of the folder holds,
// ascending: messages the store lost track of, for the header sync to
// fetch again. The copies of deleted drafts are not among them.
std::vector<std::uint32_t> untrackedUIDs(Store& store, std::int64_t folderID, UIDRange range,
                                         const std::vector<ServerFlags>& server);

}  // namespace StopRecovery
}  // namespace quillmere
