#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::Unicode {

// Small ICU-backed helpers over UTF-8 text shared by the text rules. Input
// that is not valid UTF-8 is read with each bad sequence as U+FFFD.

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string repaired(std::string_view text);
// Lower case by the root locale's full case mapping.
std::string lowercased(std::string_view text);
// Only the characters with a Unicode letter property.
std::string lettersOnly(std::string_view text);
// The number of extended grapheme clusters.
size_t characterCount(std::string_view text);

}  // namespace quillmere::Unicode
