#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/Date.h"
#include "store/IndexFeedItems.h"

namespace quillmere {

class Store;

// Rules and notifications on new mail look at mail dated no earlier than
// this many seconds before the application started.
inline constexpr double kNewMailWindow = 21600;

// The unread inbox mail above `marker` (set to the largest row id first
// when absent, 0 when that read fails) dated no earlier than kNewMailWindow
// before `launchedAt`; none when the read fails.
std::optional<std::vector<NewMail>> newInboxMail(Store& store, std::optional<std::int64_t>& marker, Date launchedAt);

}  // namespace quillmere
