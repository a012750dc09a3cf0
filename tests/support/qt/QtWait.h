#pragma once

#include <chrono>
#include <functional>

namespace quillmere::testing {

// Turns the main thread's event loop until `done` holds or `limit` passes;
// returns whether it held. Queued calls from workers are delivered while it
// waits, which is how tests see what models post back to the main thread.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Turns the event loop for `duration`, delivering whatever is posted meanwhile.
void processEventsFor(std::chrono::milliseconds duration);

// Before the application object exists: headless platform, no WebEngine
// sandbox, and software rendering, unless the caller's environment says else.
void prepareHeadlessEnvironment();

}  // namespace quillmere::testing
