#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::imap {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// The BODYSTRUCTURE of a message as the server sent it. Type and subtype are
// lower-cased; parameter names are lower-cased, values as sent.
struct BodyStructure {
  bool isMultipart = false;
  std::string type;     // "multipart" for containers
  std::string subtype;
  Parameters parameters;
  std::optional<std::string> id;
  std::optional<std::string> description;
  std::optional<std::string> encoding;  // lower-cased
  uint64_t size = 0;
  std::optional<uint32_t> lines;
  std::optional<std::string> dispositionType;  // lower-cased
  Parameters dispositionParameters;
  // Children of a multipart, or the one embedded body of a message/rfc822.
  std::vector<BodyStructure> parts;
};

// One leaf of a body structure, as the sync needs it.
struct BodyPart {
  std::vector<uint32_t> section;     // 1-based part numbers
  std::string contentType;           // "type/subtype; name=value; ...", parameters included
  std::optional<std::string> disposition;  // "attachment; filename=..." type only, lower-cased
  std::optional<std::string> encoding;
  std::optional<std::string> filename;     // decoded (RFC 2231 / RFC 2047)
  std::optional<std::string> contentID;
  std::optional<uint64_t> size;
  std::string suggestedFilename;

  // The section numbers joined by "." ("1", "2.1").
  std::string sectionText() const;
};

// The leaves of the structure in order, numbered as IMAP sections: a single
// part message is section 1; a message/rfc822 part is one leaf (what it
// embeds is not listed); multipart containers are not listed.
std::vector<BodyPart> flattenedParts(const BodyStructure& root);

// The file name to offer for a part: its own name without the characters
// : / \ ? % * | " < >, or "part_<section with _>.<extension for its type>"
// ("dat" when the type has no known extension).
std::string suggestedFilename(const std::optional<std::string>& filename, const std::string& sectionText,
                              const std::string& mimeType);

// The value of a parameter (case-insensitive name), joining RFC 2231
// continuations and decoding RFC 2231 and RFC 2047 forms.
std::optional<std::string> parameterValue(const Parameters& parameters, const std::string& name);

}  // namespace quillmere::imap
