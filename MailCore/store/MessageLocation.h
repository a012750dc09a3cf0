#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {

// Where a stored message lives on the server: its server copy's folder (not
// a pending move's target), UID, Message-ID and stored body-part references.
struct MessageLocation {
  std::int64_t rowID = 0;
  std::int64_t folderID = 0;
  std::string folderPath;
  std::uint32_t uid = 0;
  std::string messageID;
  // Empty when the message has none stored.
  std::vector<std::uint8_t> bodyParts;

  bool operator==(const MessageLocation&) const = default;
};

// One message's flags as the server reports them.
struct ServerFlags {
  std::uint32_t uid = 0;
  bool seen = false;
  bool flagged = false;
  bool answered = false;

  bool operator==(const ServerFlags&) const = default;
};

// An inclusive range of UIDs.
struct UIDRange {
  std::uint32_t lower = 0;
  std::uint32_t upper = 0;

  bool operator==(const UIDRange&) const = default;
};

}  // namespace quillmere
