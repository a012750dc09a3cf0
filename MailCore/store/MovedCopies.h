#pragma once

#include <cstdint>

#include "store/sql/Connection.h"

namespace quillmere {

// Joins the rows of moves the server carried out whose copies were not yet
// found (Store::awaitMovedCopy) to the copies stored since in `folderID`,
// their target: the copies at or above the recorded UIDNEXT with the same
// Message-ID (or, without one, the same sender, subject, date and size)
// that no queued change holds, paired one to one in UID order when there are
// exactly as many as waiting rows; any other count waits for a later sync.
// Each joined row gives way to its copy, which takes the user's last choice
// as a move of its own. Inside the caller's write; the number joined.
int joinMovedCopies(sql::Connection& c, std::int64_t folderID);

}  // namespace quillmere
