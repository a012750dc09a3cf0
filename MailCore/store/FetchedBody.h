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

// A fetched body with the snippet and the full text its save derives from it
// (Store::prepareBody), made before the write so the writer holds the
// database for the rows alone.
struct PreparedBody {
  FetchedBody body;
  std::string snippet;
  std::string fullText;
};

}  // namespace quillmere
