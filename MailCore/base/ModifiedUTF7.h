#pragma once

#include <string>
#include <string_view>

// IMAP's modified UTF-7 for mailbox names (RFC 3501, 5.1.3): printable ASCII
// stands for itself ("&" as "&-"), every other run is UTF-16 in Base64 with
// "," for "/" between "&" and "-". Both are pure and total; any thread.

namespace quillmere {

// UTF-8 in; a byte sequence that is not UTF-8 is sent as U+FFFD.
std::string encodeModifiedUTF7(std::string_view name);
// UTF-8 out; every run that cannot be decoded stays exactly as it stands.
std::string decodeModifiedUTF7(std::string_view path);

}  // namespace quillmere
