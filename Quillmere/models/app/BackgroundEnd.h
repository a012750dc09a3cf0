#pragma once

#include <chrono>
#include <stop_token>

namespace quillmere::Background {

// The application's end for work started by Background::detach (whose end
// of the application object asks for this stop before it waits).

// Asked to stop when the application ends. Work that may be left undone
// (it is taken up again at the next start) checks it between its steps and
// returns early, so that the end does not wait for it. Any thread.
std::stop_token endToken();
// Asks for that stop, then waits as waitUntilIdle does. Any thread.
bool endAndWait(std::chrono::milliseconds limit);

}  // namespace quillmere::Background
