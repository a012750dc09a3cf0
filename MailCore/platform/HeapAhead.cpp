#include "platform/HeapAhead.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace quillmere {

void mapHeapAhead(std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
  // Blocks under the allocator's smallest threshold for a mapping of their
  // own, so that they come from the arena, one after the other at its top.
  constexpr std::size_t kBlock = 120 * 1024;
  constexpr std::uintptr_t kPage = 4096;
  std::vector<void*> blocks;
  blocks.reserve(bytes / kBlock);
  for (std::size_t made = 0; made + kBlock <= bytes; made += kBlock) {
    void* block = std::malloc(kBlock);
    if (!block) break;
    blocks.push_back(block);
  }
  if (blocks.size() < 2) {
    for (void* block : blocks) std::free(block);
    return;
  }
  const auto highest = std::max_element(blocks.begin(), blocks.end());
  const auto first = reinterpret_cast<std::uintptr_t>(*std::min_element(blocks.begin(), blocks.end()));
  const auto start = (first + kPage - 1) & ~(kPage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(*highest) + kBlock) & ~(kPage - 1);
  // Present without being written: the blocks' contents and the
  // allocator's bookkeeping in them stay as they are. A failure (an older
  // kernel) only leaves the faults to come later, as before.
  ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
  // The highest block, shrunk in place, stays allocated between the others
  // and the arena's free top: freed, the others become one free chunk the
  // next allocations are cut from, where beside the top they would join it
  // and the allocator would give their pages straight back to the system.
  void* guard = std::realloc(*highest, 16);
  (void)guard;  // kept for the run
  *highest = nullptr;
  for (void* block : blocks) std::free(block);
#else
  (void)bytes;
#endif
}

}  // namespace quillmere
