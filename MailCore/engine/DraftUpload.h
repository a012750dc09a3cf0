#pragma once
#include <cstdint>
#include <optional>

#include "engine/OutgoingContext.h"
#include "store/FolderRecord.h"

namespace quillmere {

namespace imap {
class ImapClient;
}

// Brings the account's Drafts folder on the server in line with its local
// drafts: a new or changed draft is appended (\Draft \Seen) and its earlier
// copy removed; a deleted draft's copy is removed, then its row. Only drafts
// changed since their last upload are looked at, in id order; a save made
// during the upload keeps its draft dirty for the next step.
//
// A copy is removed only while the folder's UIDVALIDITY is the one its UID
// was given under, so a recreated folder never loses an unrelated message.
// Throws the first failure that ends the step (the drafts after it wait for
// the next pass); a failed removal of a changed draft's old copy is ignored.
// Runs on the session's loop thread.
namespace DraftUpload {

void uploadDrafts(OutgoingContext& context, imap::ImapClient& client);

// Selects the folder (always, to learn its UIDVALIDITY) and removes the one
// message with \Deleted and UID EXPUNGE. Does nothing when `uidValidity`
// (the folder's at the upload; absent when unknown, then the validity stored
// for the folder stands in) differs from the server's. Throws the IMAP
// client's failure.
void deleteServerCopy(OutgoingContext& context, imap::ImapClient& client, std::uint32_t uid,
                      std::optional<std::uint32_t> uidValidity, const FolderRecord& folder);

}  // namespace DraftUpload
}  // namespace quillmere
