#pragma once

namespace quillmere {

// GMime must be initialised once per process before its first use. Safe to
// call from any thread, any number of times.
void initialiseGMime();

}  // namespace quillmere
