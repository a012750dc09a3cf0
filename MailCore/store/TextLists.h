#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The list forms of text columns (aliases by line feeds, References by
// blanks). Store-internal.

// The parts between separators, empty parts dropped; nothing else trimmed.
inline std::vector<std::string> splitDroppingEmpty(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

inline std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) text += separator;
    text += parts[i];
  }
  return text;
}

}  // namespace quillmere
