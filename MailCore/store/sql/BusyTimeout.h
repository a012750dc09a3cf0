#pragma once

#include <chrono>

namespace quillmere::sql {

// How long a statement waits for another process's lock on the database
// before it fails with SQLITE_BUSY, for every connection opened from then
// on: ten seconds unless the process says otherwise (the agent server,
// whose agent is better told the database is busy than kept waiting).
// Any thread.
void setBusyTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds busyTimeout();

}  // namespace quillmere::sql
