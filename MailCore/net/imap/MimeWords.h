#pragma once

#include <string>
#include <string_view>

namespace quillmere::imap {

// Header text to UTF-8: RFC 2047 encoded words ("=?charset?B|Q?...?=") are
// decoded, white space between adjacent encoded words dropped, and raw bytes
// that are not UTF-8 read as Windows-1252. Malformed words stay as written.
// Any thread.
std::string decodeHeaderText(std::string_view text);

}  // namespace quillmere::imap
