#pragma once

#include <cstdint>
#include <string>

#include "store/sql/Connection.h"

namespace quillmere {

// Store::deleteDraft inside the caller's write, for writes that end a draft
// together with something else (a send queues its message in the same
// transaction).
void deleteDraftIn(sql::Connection& c, std::int64_t id);

// The account's Drafts folder was made anew or is gone, and with it every
// copy the drafts were uploaded as: each live draft becomes due for upload
// again (once), with no server copy of its own. Inside the caller's write.
void requeueDraftUploadsIn(sql::Connection& c, const std::string& accountID);

}  // namespace quillmere
