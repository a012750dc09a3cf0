#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::WritingSample {

// The user's own words at the top of a sent plain-text body: the lines
// before the first quoted line, signature separator, forwarded header or
// reply attribution, trimmed; absent unless 60 to 1200 characters long.
// Pure; any thread.
std::optional<std::string> fromSentText(std::string_view text);

}  // namespace quillmere::WritingSample
