#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// A message stored without a Message-ID gets one of its own beginning
// with this, made from its first folder and UID.
constexpr std::string_view kLocalMessageIDPrefix = "local-";
inline bool isLocalMessageID(std::string_view messageID) { return messageID.starts_with(kLocalMessageIDPrefix); }

// What tells a moved message's copy apart in its new folder, and the
// folder the user last put the message in (a pending move's target, else
// its stored folder). For a message without a Message-ID of its own its
// sender, subject, date and size stand for it.
struct MessageIdentity {
  std::string messageID;
  std::string fromEmail;
  std::string subject;
  double date = 0;  // seconds since 1970
  std::int64_t size = 0;
  std::int64_t effectiveFolderID = 0;

  bool hasOwnMessageID() const { return !isLocalMessageID(messageID); }
  bool operator==(const MessageIdentity&) const = default;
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
