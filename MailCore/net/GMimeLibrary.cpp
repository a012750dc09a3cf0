/*
 * Runs GMime's global set-up once; concurrent first callers wait for it.
 */
#include "net/GMimeLibrary.h"

#include <gmime/gmime.h>

#include <mutex>

namespace quillmere {

void initialiseGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

}  // namespace quillmere
