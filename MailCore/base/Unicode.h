#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quillmere::Unicode {

// Small ICU-backed helpers over UTF-8 text shared by the text rules. Input
// that is not valid UTF-8 is read with each bad sequence as U+FFFD.

// True when the text is well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUTF8(std::string_view text);
// Appends one Unicode scalar value (not a surrogate, at most U+10FFFF) as UTF-8.
void appendUTF8(std::string& out, char32_t scalar);
// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string repaired(std::string_view text);
// Lower case by the root locale's full case mapping.
std::string lowercased(std::string_view text);
// Lower case by the full case mapping of the locale (ICU id such as "tr_TR",
// where "I" becomes a dotless "\u0131" and "\u0130" a plain "i"); an id ICU
// does not know maps as the root locale does.
std::string lowercased(std::string_view text, const std::string& localeID);
// Only the characters with a Unicode letter property.
std::string lettersOnly(std::string_view text);
// The number of extended grapheme clusters.
size_t characterCount(std::string_view text);

// Walks the extended grapheme clusters of the text in order, handing each to
// visit as a slice of the text with its byte offset; visit returns false to
// stop. Reads only as far as the walk goes, so the cost follows the number of
// characters visited, not the size of the text. A slice of text that is not
// valid UTF-8 may hold the bad bytes; repair it before showing it.
void forEachCharacter(std::string_view text, const std::function<bool(std::string_view character, size_t offset)>& visit);

// The longest beginning of the text that holds at most count characters.
std::string_view characterPrefix(std::string_view text, size_t count);

// The text without the white space and line breaks (the White_Space
// property) at both ends; invalid UTF-8 is repaired first.
std::string trimmingWhiteSpace(std::string_view text);
// The text without the horizontal space (tabs and space separators, not
// line breaks) at both ends; invalid UTF-8 is repaired first.
std::string trimmingSpaces(std::string_view text);
// The text with every White_Space character taken out, wherever it stands;
// invalid UTF-8 is repaired first.
std::string removingWhiteSpace(std::string_view text);

}  // namespace quillmere::Unicode
