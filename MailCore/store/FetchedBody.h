#pragma once

#include <cstdint>
#include <string>

namespace quillmere {

// A message's body as fetched and decoded, for Store::saveBodies: its text
// and HTML parts (either may be empty).
struct FetchedBody {
  std::int64_t messageRowID = 0;
  std::string text;
  std::string html;
};

}  // namespace quillmere
