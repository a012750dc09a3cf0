#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace quillmere {

// Metadata of one attachment of a stored message. A plain value; equality
// over all fields. Identified within its message by section.
struct AttachmentInfo {
  std::string section;   // the IMAP body section, e.g. "2" or "1.2"
  std::string filename;  // to show and to save under
  std::string mimeType;  // type/subtype
  std::int64_t size = 0;  // bytes, as the server reports it
  std::optional<std::string> contentID;  // resolves "cid:" references of inline images
  bool isInline = false;
  std::optional<std::string> encoding;  // content transfer encoding, e.g. "base64"

  const std::string& id() const { return section; }

  bool operator==(const AttachmentInfo&) const = default;
};

// JSON form: "section", "filename", "mimeType", "size", "isInline" required;
// "contentID" and "encoding" left out when absent.
void to_json(nlohmann::json& json, const AttachmentInfo& attachment);
void from_json(const nlohmann::json& json, AttachmentInfo& attachment);

}  // namespace quillmere
