#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/Address.h"

namespace quillmere::DemoTemplates {

// The sample mail that demo mode generates its mailbox from.
struct Template {
  std::string_view senderName;
  std::string_view senderEmail;
  std::string_view subject;
  std::string_view body;
  std::optional<std::string_view> attachment;  // file name
  bool replyable = false;

  Address sender() const { return Address{std::string(senderName), std::string(senderEmail)}; }
};

// The demo user, the same in every demo account.
inline constexpr std::string_view kUserName = "Alex Morgan";
inline constexpr std::string_view kUserFirstName = "Alex";

// Body of generated replies.
inline constexpr std::string_view kReplyText =
    "Thanks, this is helpful. I'll go through it properly this afternoon and come back with notes.\n\nAlex";

const std::array<Template, 12>& all();

}  // namespace quillmere::DemoTemplates
