#pragma once

#include <optional>
#include <string>

#include "model/Date.h"

namespace quillmere {

// A follow-up reminder on a sent message, keyed by account and Message-ID.
// threadKey is the conversation of a stored message with that Message-ID,
// absent until the sent copy has been synced. Equality over all fields.
struct FollowUp {
  std::string accountID;
  std::string messageID;
  Date remindAt;
  bool isNotified = false;
  std::optional<std::string> threadKey;

  bool operator==(const FollowUp&) const = default;
};

}  // namespace quillmere
