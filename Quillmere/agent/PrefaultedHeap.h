#pragma once

#include <cstddef>

namespace quillmere {

// Maps `bytes` of the process's heap in one system call and leaves them
// with the allocator, so that the allocations that follow (SQLite's page
// cache, above all) take pages already there instead of faulting them in
// one at a time. On a virtual machine a fault costs 10-20 us against about
// 1.5 us a page this way, and a search of a large mail file touches some
// 500 new pages. Raises the allocator's mmap and trim thresholds for the
// whole process, so only a program that owns its allocator settings (the
// agent server's own process) calls it, once, early. Does nothing where
// the kernel cannot prefault (before Linux 5.14) or under a sanitizer.
void prefaultHeap(std::size_t bytes);

}  // namespace quillmere
