#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmere::ScamCheck {

// One warning sentence when a sender looks like an impersonation, or absent
// when nothing looks wrong. It catches, in this order: a display name that
// shows an address of another domain; a sending domain one or two typing
// errors away from a known brand's own domain; a display name that claims a
// brand while the mail comes from elsewhere (a personal address above all).
// name may be empty. Pure; never fails; any thread.
std::optional<std::string> warning(std::string_view name, std::string_view email);

// The first address written in a lower-cased text: the first match of
// [a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,}, found in linear time.
std::optional<std::string_view> firstAddress(std::string_view text);

}  // namespace quillmere::ScamCheck
