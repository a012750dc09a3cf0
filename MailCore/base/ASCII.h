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
  char* bytes = out.data();
  size_t i = 0;
  // Eight bytes at a time: in each byte below 0x80, adding 0x3F sets the top
  // bit from 'A' up and adding 0x25 from past 'Z', with no carry out of the
  // byte; a letter between gains 0x20.
  for (; i + 8 <= out.size(); i += 8) {
    std::uint64_t block;
    std::memcpy(&block, bytes + i, 8);
    const std::uint64_t low = block & 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t upper =
        (low + 0x3F3F3F3F3F3F3F3Full) & ~(low + 0x2525252525252525ull) & ~block & 0x8080808080808080ull;
    block |= upper >> 2;
    std::memcpy(bytes + i, &block, 8);
  }
  for (; i < out.size(); ++i) bytes[i] = asciiLower(bytes[i]);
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
