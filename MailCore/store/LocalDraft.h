#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/OutgoingMessage.h"

namespace quillmere {

// One local draft as the uploader and the application see it. revision rises
// with every save; serverUID is the uploaded copy in the account's Drafts
// folder, absent while none is known, and serverUIDValidity the folder's
// UIDVALIDITY it was given under (absent when the server did not say);
// isDeleted marks a draft whose server copy must still be removed;
// uploadMessageID is the Message-ID every copy of this draft is appended
// under, recorded before its first append (absent until then), so copies a
// stop left behind can be found again.
struct LocalDraft {
  std::int64_t id = 0;
  std::string accountID;
  OutgoingMessage message;
  std::int64_t revision = 0;
  std::optional<std::uint32_t> serverUID;
  bool isDeleted = false;
  std::optional<std::uint32_t> serverUIDValidity;
  std::optional<std::string> uploadMessageID;

  bool operator==(const LocalDraft&) const = default;
};

}  // namespace quillmere
