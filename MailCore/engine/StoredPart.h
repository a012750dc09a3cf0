#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Address.h"
#include "net/imap/Envelope.h"
#include "store/MessageLocation.h"

namespace quillmere {

// One entry of a message's stored body-part list, written by the header
// sync and read back before a body is fetched: the IMAP section ("1.2"), the
// part's MIME type and its transfer encoding (absent when not stored).
struct StoredPart {
  std::string section;
  std::string contentType;
  std::optional<std::string> encoding;

  bool operator==(const StoredPart&) const = default;

  // The JSON array of objects with "section", "contentType" and optional
  // "encoding"; other keys are ignored. A missing required key, a value of
  // the wrong type or text that is not such an array throws Error, making
  // the whole list unreadable.
  static std::vector<StoredPart> decodeList(const std::vector<std::uint8_t>& json);
  static std::vector<std::uint8_t> encodeList(const std::vector<StoredPart>& parts);
};

// One Address per mailbox of the list, group members included, in header
// order; a mailbox without a display name gets the empty name.
std::vector<Address> addresses(const imap::AddressList& list);

// The locations by folder path, each folder's in input order.
std::map<std::string, std::vector<MessageLocation>> groupedByFolder(const std::vector<MessageLocation>& locations);

}  // namespace quillmere
