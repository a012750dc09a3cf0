#pragma once

#include <chrono>
#include <stop_token>

namespace quillmere::Background {

// The application's end for work started by Background::start (whose end
// of the application object asks for this stop before it waits).

// Asks every task to stop, then waits as waitUntilIdle does.
// Any thread but a task's own.
bool endAndWait(std::chrono::milliseconds limit);

}  // namespace quillmere::Background
