#pragma once

#include <optional>
#include <string>
#include <string_view>

// Charsets of mail text: bytes in a named charset read as UTF-8, and the
// charset a Content-Type names. Any thread.
namespace quillmere::imap {

// Converts text in the named charset to UTF-8. Absent when the charset is
// unknown or the bytes are not valid in it. Windows-1252 and ISO-8859-1 are
// read without ICU; every other charset goes through an ICU converter.
std::optional<std::string> convertToUTF8(std::string_view bytes, std::string_view charset);

// Bytes as UTF-8 whatever they are: valid UTF-8 stays, anything else is read
// as Windows-1252 (its five undefined bytes as ISO-8859-1). Never fails.
std::string toUTF8Leniently(std::string_view bytes);

// The charset parameter of a Content-Type value, unquoted.
std::optional<std::string> charsetParameter(std::string_view contentType);

}  // namespace quillmere::imap
