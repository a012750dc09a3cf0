#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Date.h"
#include "net/imap/BodyStructure.h"
#include "net/imap/Envelope.h"
#include "net/imap/Response.h"

namespace quillmere::imap {

// The fields of a message header block, unfolded, in order. Values are raw
// (encoded words left as sent); decodeHeaderText() reads them for display.
class HeaderFields {
 public:
  HeaderFields() = default;
  static HeaderFields parse(std::string_view block);

  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  // The first field of that name, compared without regard to case.
  std::optional<std::string> value(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// What one FETCH of a message returned, with the derived values the sync
// uses. Only what was asked for is present.
struct MessageSummary {
  uint32_t sequenceNumber = 0;
  std::optional<uint32_t> uid;
  std::optional<std::vector<std::string>> flags;
  std::optional<Date> internalDate;
  std::optional<uint64_t> size;
  std::optional<Envelope> envelope;
  std::optional<BodyStructure> bodyStructure;
  std::vector<BodyPart> parts;  // the body structure's leaves, in order
  HeaderFields headers;         // the full header, when fetched
  // Why some of the message's response could not be read (what it held is
  // absent here); empty when all of it was read.
  std::string unreadable;

  bool hasFlag(std::string_view flag) const;  // without regard to case
  // The Date header (from the envelope, else the header block).
  std::optional<Date> date() const;
  std::optional<MessageID> messageID() const;
  std::optional<MessageID> inReplyTo() const;
  std::vector<MessageID> references() const;

  static MessageSummary from(FetchData fetch);
};

}  // namespace quillmere::imap
