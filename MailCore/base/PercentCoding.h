#pragma once

#include <optional>
#include <string>
#include <string_view>

// Percent-encoding ("%XX") as URLs, form bodies and RFC 2231 parameter values
// use it. Bytes in, bytes out: callers that need text check the result's
// UTF-8 themselves. Pure; any thread.

namespace quillmere {

// Every "%XX" decoded; absent when a "%" is not followed by two hexadecimal
// digits. With `plusAsSpace` (form encoding) a "+" reads as a space.
std::optional<std::string> percentDecoded(std::string_view text, bool plusAsSpace = false);

// The same, but a "%" that starts no valid escape is kept as written (for
// header parameters, where a sender's slip must not lose the value).
std::string percentDecodedLeniently(std::string_view text);

// Every byte outside `keep` as "%XX" (upper-case digits).
template <typename Keep>
std::string percentEncoded(std::string_view text, Keep keep);

}  // namespace quillmere

#include "base/Hex.h"

namespace quillmere {

template <typename Keep>
std::string percentEncoded(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (keep(byte)) {
      out += c;
    } else {
      out += '%';
      out += kUpperHexDigits[byte >> 4];
      out += kUpperHexDigits[byte & 0xF];
    }
  }
  return out;
}

}  // namespace quillmere
