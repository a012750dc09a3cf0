#pragma once

#include <cstddef>
#include <string>

namespace quillmere {

// The value of one hexadecimal digit in either case, or -1 for any other
// character.
constexpr int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Upper-case hexadecimal digits by value.
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// Bytes as two lower-case hexadecimal digits each, as digests are written.
inline std::string lowerHexString(const unsigned char* bytes, std::size_t count) {
  std::string text;
  text.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    text += kLowerHexDigits[bytes[i] >> 4];
    text += kLowerHexDigits[bytes[i] & 0xF];
  }
  return text;
}

}  // namespace quillmere
