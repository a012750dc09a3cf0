#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {

// Row ids written into a statement's text as decimal numbers joined with ","
// (for "IN (...)" lists). Only integers ever reach the text, so it cannot
// change what the statement does.
inline std::string joinIds(std::vector<std::int64_t>::const_iterator first,
                           std::vector<std::int64_t>::const_iterator last) {
  std::string joined;
  for (auto it = first; it != last; ++it) {
    if (it != first) joined += ',';
    joined += std::to_string(*it);
  }
  return joined;
}

inline std::string joinIds(const std::vector<std::int64_t>& ids) { return joinIds(ids.begin(), ids.end()); }

// Calls body with each consecutive chunk of at most chunkSize ids, in order,
// already joined.
template <class F>
void forEachIdChunk(const std::vector<std::int64_t>& ids, size_t chunkSize, F&& body) {
  for (size_t start = 0; start < ids.size(); start += chunkSize) {
    size_t end = std::min(ids.size(), start + chunkSize);
    body(joinIds(ids.begin() + static_cast<std::ptrdiff_t>(start), ids.begin() + static_cast<std::ptrdiff_t>(end)));
  }
}

}  // namespace quillmere
