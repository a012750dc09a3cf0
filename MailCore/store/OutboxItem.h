#pragma once

#include <cstdint>
#include <string>

#include "model/Date.h"
#include "model/OutgoingMessage.h"

namespace quillmere {

// One outbox item as lists show it. isSending: a sender has claimed it;
// attempts: claims since it was enqueued or last retried by the user.
struct OutboxItem {
  std::int64_t id = 0;
  OutgoingMessage message;
  Date sendAt;
  std::string error;  // empty when none
  bool isSending = false;
  int attempts = 0;

  bool operator==(const OutboxItem&) const = default;
};

// An item whose message the server accepted, with the bytes it accepted,
// waiting for its Sent copy and \Answered before it leaves the outbox.
struct AcceptedOutgoing {
  std::int64_t id = 0;
  OutgoingMessage message;
  std::string bytes;
};

}  // namespace quillmere
