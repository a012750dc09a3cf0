#pragma once

namespace quillmere {

// Hands the pages of memory freed so far back to the system. The C library
// keeps freed memory in its arenas for later allocations, so what start-up
// builds and drops (first list computations on worker threads, the web
// engine's start) or a sync pass (page caches, fetched bodies) would
// otherwise stay resident for the whole run. Takes a few milliseconds; any
// thread.
void returnFreedMemory();

}  // namespace quillmere
