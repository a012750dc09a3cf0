#pragma once

#include "platform/Log.h"

namespace quillmere {

// The application model's log: category "app". Any thread.
const Log& appLog();

}  // namespace quillmere
