#pragma once

#include <cstdint>

#include "store/sql/Connection.h"

namespace quillmere {

// Store::deleteDraft inside the caller's write, for writes that end a draft
// together with something else (a send queues its message in the same
// transaction).
void deleteDraftIn(sql::Connection& c, std::int64_t id);

}  // namespace quillmere
