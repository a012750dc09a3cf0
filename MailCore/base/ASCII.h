#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// ASCII case for protocol words, header names, schemes and host names: only
// A-Z and a-z change, every other byte (UTF-8 included) stays as it is, and
// no locale is consulted. Text for people is lower-cased by Unicode's rules
// instead (Unicode::lowercased). Pure; any thread.

namespace quillmere {

// True when every byte of text is below 0x80. Eight bytes at a time: the
// texts asked about run to hundreds of bytes, once per word or line.
inline bool isASCII(std::string_view text) {
  std::uint64_t seen = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t block;
    std::memcpy(&block, text.data() + i, 8);
    seen |= block;
  }
  for (; i < text.size(); ++i) seen |= static_cast<unsigned char>(text[i]);
  return (seen & 0x8080808080808080ull) == 0;
}

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  // Without a branch per byte: an upper-case letter gains 0x20.
  char* bytes = out.data();
  for (size_t i = 0; i < out.size(); ++i) {
    bytes[i] = static_cast<char>(bytes[i] + (static_cast<unsigned char>(bytes[i] - 'A') < 26 ? 0x20 : 0));
  }
  return out;
}

inline std::string asciiUppercased(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

constexpr bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace quillmere
