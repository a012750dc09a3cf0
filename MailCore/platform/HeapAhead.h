#pragma once

#include <cstddef>

namespace quillmere {

// Maps about `bytes` of the calling thread's heap (its arena) in one system
// call and leaves them free there, so that the allocations this thread makes
// next take pages already present instead of faulting each in on first
// touch. On a virtual machine a fault costs some 10 us against about 1 us a
// page this way, and a start allocates thousands of pages on the main
// thread and on its first list's thread. Leaves the allocator's settings
// alone, so memory handed back later (returnFreedMemory) is handed back as
// before; keeps 16 bytes allocated for the rest of the run. Any thread;
// does nothing where the kernel cannot prefault (before Linux 5.14) or under
// a sanitizer.
void mapHeapAhead(std::size_t bytes);

}  // namespace quillmere
