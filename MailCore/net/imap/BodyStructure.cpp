/*
 * Turns the tree of a parsed BODYSTRUCTURE into a flat list of leaf parts, with the texts a caller
 * needs to name and fetch them. flattenedParts starts a depth-first walk in which one path vector,
 * grown and shrunk around the recursion, carries the section numbers. At a leaf the walk renders
 * the content type, reads the file name through parameterValue and passes the result to
 * suggestedFilename. parameterValue accepts three spellings of a parameter and ends in charset or
 * header-word decoding. Nothing is kept between calls except a constant table of extensions.
 */
#include "net/imap/BodyStructure.h"

#include <map>

#include "base/ASCII.h"
#include "base/PercentCoding.h"
#include "net/imap/Charset.h"
#include "net/imap/MimeWords.h"
#include "net/imap/Syntax.h"

namespace quillmere::imap {
namespace {

// Writes the type back in header form, quoting a value when it could not stand as a bare token: a
// value of a b.pdf for name gives ; name="a b.pdf", while utf-8 stays unquoted.
std::string renderedContentType(const BodyStructure& body) {
  std::string out = body.type + "/" + body.subtype;
  for (const auto& [name, value] : body.parameters) {
    out += "; " + name + "=";
    // An empty value is quoted as well, so that it shows as "" and not as nothing after the equals
    // sign.
    bool plain = !value.empty();
    for (char c : value) {
      // Where char is signed, bytes from 0x80 up are negative and already fall under c <= ' '; the
      // unsigned comparison at the end gives the same answer where char is unsigned.
      if (c <= ' ' || c == '"' || c == ';' || c == '\\' || c == '(' || c == ')' || c == '<' || c == '>' || c == '@' ||
          c == ',' || c == ':' || c == '/' || c == '[' || c == ']' || c == '?' || c == '=' || c == '\x7f' ||
          static_cast<unsigned char>(c) >= 0x80)
        plain = false;
    }
    if (plain) {
      out += value;
    } else {
      out += '"';
      for (char c : value) {
        // Inside quotes these two characters would end the string or start an escape, so a"b is
        // written as a\"b.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
      }
      out += '"';
    }
  }
  return out;
}

// RFC 2231 extended value of a first segment: charset'language'percent-encoded.
// Sets `charset` and gives the decoded bytes.
std::string extendedBytes(const std::string& value, std::string& charset) {
  // For utf-8''%E2%82%AC the apostrophes are at 5 and 6: the charset is utf-8, the language
  // between them is empty and dropped, and the rest decodes to the bytes E2 82 AC.
  size_t first = value.find('\'');
  size_t second = first == std::string::npos ? std::string::npos : value.find('\'', first + 1);
  // Without two apostrophes there is no prefix to split off, so the whole value is decoded and the
  // caller's charset stays as it was.
  if (second == std::string::npos) return percentDecodedLeniently(value);
  charset = value.substr(0, first);
  return percentDecodedLeniently(std::string_view(value).substr(second + 1));
}

// A missing charset, or one that cannot convert the bytes, falls back to the reading given to
// ordinary header text, so the caller gets a string in either case.
std::string textFromBytes(const std::string& bytes, const std::string& charset) {
  if (!charset.empty()) {
    if (auto text = convertToUTF8(bytes, charset)) return *text;
  }
  return decodeHeaderText(bytes);
}

// Keys must be lower-case, because suggestedFilename lower-cases the type before looking it up.
// The table is built on first use and lives until the program ends, so the returned reference
// stays valid.
const std::map<std::string, std::string>& extensions() {
  static const std::map<std::string, std::string> table = {
      {"application/gzip", "gz"},   {"application/json", "json"}, {"application/msword", "doc"},
      {"application/pdf", "pdf"},   {"application/pkcs7-signature", "p7s"}, {"application/rtf", "rtf"},
      {"application/vnd.ms-excel", "xls"}, {"application/vnd.ms-powerpoint", "ppt"},
      {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
      {"application/x-pkcs7-signature", "p7s"}, {"application/xml", "xml"}, {"application/zip", "zip"},
      {"application/ics", "ics"},   {"audio/mp4", "m4a"},   {"audio/mpeg", "mp3"}, {"audio/ogg", "ogg"},
      {"audio/wav", "wav"},         {"image/bmp", "bmp"},   {"image/gif", "gif"},  {"image/heic", "heic"},
      {"image/jpeg", "jpeg"},       {"image/jpg", "jpeg"},  {"image/pjpeg", "jpeg"}, {"image/png", "png"},
      {"image/svg+xml", "svg"},     {"image/tiff", "tiff"}, {"image/webp", "webp"}, {"image/x-icon", "ico"},
      {"message/rfc822", "eml"},    {"text/calendar", "ics"}, {"text/csv", "csv"}, {"text/html", "html"},
      {"text/plain", "txt"},        {"text/vcard", "vcf"},  {"text/x-vcard", "vcf"}, {"text/xml", "xml"},
      {"video/mp4", "mp4"},         {"video/quicktime", "mov"},
  };
  return table;
}

void flatten(const BodyStructure& body, std::vector<uint32_t>& path, std::vector<BodyPart>& out, bool topLevel) {
  if (body.isMultipart) {
    for (size_t i = 0; i < body.parts.size(); ++i) {
      // The path must be the same after the recursion as before it, hence the matching pop. A root
      // holding a text and a nested multipart of two leaves gives 1, 2.1 and 2.2.
      path.push_back(static_cast<uint32_t>(i + 1));
      flatten(body.parts[i], path, out, false);
      path.pop_back();
    }
    return;
  }
  BodyPart part;
  // A root that is itself a leaf arrives with an empty path, and gets its section number here.
  part.section = topLevel ? std::vector<uint32_t>{1} : path;
  part.contentType = renderedContentType(body);
  part.disposition = body.dispositionType;
  part.encoding = body.encoding;
  part.filename = parameterValue(body.dispositionParameters, "filename");
  // The name parameter of the content type stands in when the disposition has no filename
  // parameter at all.
  if (!part.filename) part.filename = parameterValue(body.parameters, "name");
  part.contentID = body.id;
  part.size = body.size;
  // This reads part.filename and, through sectionText, part.section, so both have to be set before
  // it. The type is passed without its parameters.
  part.suggestedFilename = suggestedFilename(part.filename, part.sectionText(), body.type + "/" + body.subtype);
  out.push_back(std::move(part));
}

}  // namespace

std::string BodyPart::sectionText() const {
  std::string out;
  for (size_t i = 0; i < section.size(); ++i) {
    if (i) out += '.';
    out += std::to_string(section[i]);
  }
  return out;
}

std::vector<BodyPart> flattenedParts(const BodyStructure& root) {
  std::vector<BodyPart> out;
  std::vector<uint32_t> path;
  flatten(root, path, out, true);
  return out;
}

std::string suggestedFilename(const std::optional<std::string>& filename, const std::string& sectionText,
                              const std::string& mimeType) {
  // An empty name counts as no name and leads to the generated one.
  if (filename && !filename->empty()) {
    std::string cleaned;
    for (char c : *filename) {
      switch (c) {
        case ':': case '/': case '\\': case '?': case '%': case '*': case '|': case '"': case '<': case '>': break;
        default: cleaned.push_back(c);
      }
    }
    return cleaned;
  }
  std::string section = sectionText;
  // Section 2.1 becomes 2_1, so the one dot the generated name gets is the one before the
  // extension.
  for (auto& c : section) {
    if (c == '.') c = '_';
  }
  // image/png; x=y is cut to image/png; with no semicolon find gives npos and substr keeps the
  // whole text.
  std::string type = mimeType.substr(0, mimeType.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(0, 1);
  auto found = extensions().find(asciiLowercased(type));
  return "part_" + section + "." + (found == extensions().end() ? "dat" : found->second);
}

std::optional<std::string> parameterValue(const Parameters& parameters, const std::string& name) {
  // Only the wanted name is lower-cased here; the keys are compared as stored and must already be
  // lower-case.
  std::string wanted = asciiLowercased(name);
  for (const auto& [key, value] : parameters) {
    if (key == wanted) return decodeHeaderText(value);
  }
  for (const auto& [key, value] : parameters) {
    if (key == wanted + "*") {
      std::string charset;
      std::string bytes = extendedBytes(value, charset);
      return textFromBytes(bytes, charset);
    }
  }
  // Continuations name*0, name*1*, ... joined as bytes, read in the charset
  // the first extended segment names.
  std::string joined;
  std::string charset;
  bool found = false;
  // The list is scanned again for each index, so segments may arrive in any order. The first
  // missing number ends the value, and at most 100 segments are read.
  for (int index = 0; index < 100; ++index) {
    std::string plain = wanted + "*" + std::to_string(index);
    bool matched = false;
    for (const auto& [key, value] : parameters) {
      if (key == plain) {
        joined += value;
        matched = true;
      } else if (key == plain + "*") {
        // Only segment 0 can carry the charset'language' prefix; in later ones an apostrophe is
        // plain data. With utf-8''%E2%82 followed by %AC.txt the three bytes of the euro sign meet
        // in joined before they are converted.
        joined += index == 0 ? extendedBytes(value, charset) : percentDecodedLeniently(value);
        matched = true;
      }
    }
    if (!matched) break;
    found = true;
  }
  // The flag, not the length of joined, decides, so a parameter that is present but empty differs
  // from an absent one.
  if (found) return textFromBytes(joined, charset);
  return std::nullopt;
}

}  // namespace quillmere::imap
