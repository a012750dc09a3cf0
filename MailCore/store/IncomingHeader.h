#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Address.h"
#include "model/AttachmentInfo.h"
#include "model/Date.h"

namespace quillmere {

// The headers of one message that the engine fetched from a folder, handed
// to Store::insertHeaders. A plain value.
struct IncomingHeader {
  std::uint32_t uid = 0;
  // Message-ID as the engine gives it; empty when the message has none.
  std::string messageID;
  std::optional<std::string> inReplyTo;
  // References ids in header order.
  std::vector<std::string> references;
  std::string subject;
  Address from;
  std::vector<Address> to;
  std::vector<Address> cc;
  std::string replyTo;
  Date date;
  bool seen = false;
  bool flagged = false;
  bool answered = false;
  bool draft = false;
  std::int64_t size = 0;
  std::vector<AttachmentInfo> attachments;
  // JSON array of the stored body-part references, stored as given.
  std::vector<std::uint8_t> bodyParts;
  std::string listUnsubscribe;

  bool operator==(const IncomingHeader&) const = default;
};

// An incoming header with the column texts its insert derives from it
// (Store::prepareHeader), made before the write so the writer holds the
// database for the rows alone.
struct PreparedHeader {
  IncomingHeader header;
  std::string refs;
  std::string toJSON;
  std::string ccJSON;
  std::string attachmentsJSON;
  // The text index's sender and recipients columns.
  std::string sender;
  std::string recipients;
  bool hasAttachment = false;
  bool automated = false;
};

}  // namespace quillmere
