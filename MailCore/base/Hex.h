#pragma once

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

}  // namespace quillmere
