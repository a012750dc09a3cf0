#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Date.h"

namespace quillmere::imap {

// IMAP INTERNALDATE: "17-Jul-1996 02:44:25 -0700" (the day may be padded
// with a space).
std::optional<Date> parseInternalDate(std::string_view text);
std::string formatInternalDate(Date date);

// A Date header (RFC 5322, with the obsolete forms mail still carries:
// two-digit years, named zones, missing seconds, comments). Absent when it
// cannot be read.
std::optional<Date> parseMessageDate(std::string_view text);

}  // namespace quillmere::imap
