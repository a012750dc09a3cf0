/*
 * Converts attachment metadata to and from JSON, writing the two optional fields apart from the
 * required ones so that an absent value leaves no key.
 */
#include "model/AttachmentInfo.h"

#include "model/JSON.h"

namespace quillmere {

void to_json(JSON& json, const AttachmentInfo& attachment) {
  json = JSON{{"section", attachment.section},
              {"filename", attachment.filename},
              {"mimeType", attachment.mimeType},
              {"size", attachment.size},
              {"isInline", attachment.isInline}};
  // Must follow the assignment above, which replaces the whole JSON value and would discard keys
  // set earlier.
  setOptional(json, "contentID", attachment.contentID);
  setOptional(json, "encoding", attachment.encoding);
}

void from_json(const JSON& json, AttachmentInfo& attachment) {
  attachment.section = requiredField<std::string>(json, "section");
  attachment.filename = requiredField<std::string>(json, "filename");
  attachment.mimeType = requiredField<std::string>(json, "mimeType");
  attachment.size = requiredField<std::int64_t>(json, "size");
  // Assigned whether or not the key exists, so a reused object does not keep an old content ID.
  attachment.contentID = optionalField<std::string>(json, "contentID");
  attachment.isInline = requiredField<bool>(json, "isInline");
  attachment.encoding = optionalField<std::string>(json, "encoding");
}

}  // namespace quillmere
