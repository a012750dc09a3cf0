#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::SignInCode {

// The first one-time sign-in or verification code in a message, exactly as
// written (a separating space or hyphen and the letter case kept), or absent.
// The subject is searched before the body, and only the body's first 2000
// characters; numbers that read as years from 1990 to 2100 are skipped.
// body is plain text (a text part, the plain text of an HTML part, or a
// snippet). Pure; never fails; any thread.
std::optional<std::string> find(std::string_view subject, std::string_view body);

}  // namespace quillmere::SignInCode
