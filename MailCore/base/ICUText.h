#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace quillmere::Unicode {

// Conversions between UTF-8 and ICU's UTF-16 strings for the rules that work
// on ICU strings. Reading substitutes U+FFFD for every ill-formed sequence.
icu::UnicodeString fromUTF8(std::string_view text);
std::string toUTF8(const icu::UnicodeString& text);

}  // namespace quillmere::Unicode
