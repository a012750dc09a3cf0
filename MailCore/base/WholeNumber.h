#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere {

// A whole decimal number in ASCII digits with an optional sign ("12", "+3",
// "-7"); absent for anything else, overflow included.
inline std::optional<std::int64_t> wholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quillmere
