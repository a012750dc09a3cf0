#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

using Bytes = std::vector<std::uint8_t>;

// Standard Base64 (RFC 4648 alphabet with "+" and "/"), padded with "=", no
// line breaks. Pure; any thread.
std::string base64Encoded(std::span<const std::uint8_t> bytes);
std::string base64Encoded(std::string_view bytes);

// The bytes of a padded standard Base64 text; absent when the text is not
// one (wrong length, a character outside the alphabet, white space, padding
// anywhere but the end).
std::optional<Bytes> base64Decoded(std::string_view text);

// Base64 as mail bodies and encoded words carry it: line breaks, spaces and
// tabs are skipped and the "=" padding may be missing. Absent when another
// character remains, something follows the padding, or the length cannot be
// whole bytes.
std::optional<std::string> base64DecodedLeniently(std::string_view text);

}  // namespace quillmere
