/*
 * Asks glibc to trim its heap, keeping no extra free padding.
 */
#include "platform/FreedMemory.h"

#include <malloc.h>

namespace quillmere {

void returnFreedMemory() { malloc_trim(0); }

}  // namespace quillmere
