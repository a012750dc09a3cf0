/*
 * Converts stored body-part lists to and from JSON bytes, and holds two small helpers for
 * addresses and message locations. Encoding first tries a direct text writer and falls back to the
 * JSON library for the whole list when a string does not qualify. Both routes must produce the
 * same bytes. Decoding is all or nothing: one bad entry throws Error.
 */
#include "engine/StoredPart.h"

#include <nlohmann/json.hpp>

#include "model/Error.h"
#include "model/PlainJSON.h"

namespace quillmere {

std::vector<StoredPart> StoredPart::decodeList(const std::vector<std::uint8_t>& json) {
  // The final `false` turns parse exceptions off; malformed or empty input comes back as a
  // discarded value, which the next check turns into Error.
  auto parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) throw Error("the stored body parts are not a JSON array");
  std::vector<StoredPart> parts;
  parts.reserve(parsed.size());
  for (const auto& object : parsed) {
    if (!object.is_object()) throw Error("a stored body part is not a JSON object");
    auto section = object.find("section");
    auto contentType = object.find("contentType");
    if (section == object.end() || !section->is_string() || contentType == object.end() || !contentType->is_string()) {
      throw Error("a stored body part lacks its section or content type");
    }
    StoredPart part{section->get<std::string>(), contentType->get<std::string>(), std::nullopt};
    // A missing key and an explicit null both leave the encoding absent.
    if (auto encoding = object.find("encoding"); encoding != object.end() && !encoding->is_null()) {
      if (!encoding->is_string()) throw Error("a stored body part has an encoding that is not text");
      part.encoding = encoding->get<std::string>();
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

namespace {

// The library's text for plain ASCII parts, without building a JSON tree.
std::optional<std::string> plainList(const std::vector<StoredPart>& parts) {
  std::string text = "[";
  for (const auto& part : parts) {
    // The size is 1 only while the text is still "[", so the first part gets no comma.
    if (text.size() > 1) text += ',';
    // Keys go out in alphabetical order because the library sorts them. A "text/html" part in
    // section "1" without encoding gives {"contentType":"text/html","section":"1"}.
    text += "{\"contentType\":";
    // Giving up discards the partial text, so a list is never written half by each route.
    if (!appendPlainJSONString(text, part.contentType)) return std::nullopt;
    if (part.encoding) {
      text += ",\"encoding\":";
      if (!appendPlainJSONString(text, *part.encoding)) return std::nullopt;
    }
    text += ",\"section\":";
    if (!appendPlainJSONString(text, part.section)) return std::nullopt;
    text += '}';
  }
  text += ']';
  return text;
}

}  // namespace

std::vector<std::uint8_t> StoredPart::encodeList(const std::vector<StoredPart>& parts) {
  if (auto plain = plainList(parts)) return {plain->begin(), plain->end()};
  auto array = nlohmann::json::array();
  for (const auto& part : parts) {
    nlohmann::json object{{"section", part.section}, {"contentType", part.contentType}};
    if (part.encoding) object["encoding"] = *part.encoding;
    array.push_back(std::move(object));
  }
  // -1 means compact output and `false` leaves non-ASCII characters unescaped. With `replace`,
  // invalid UTF-8 becomes U+FFFD where dump would otherwise throw.
  std::string text = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return {text.begin(), text.end()};
}

std::vector<Address> addresses(const imap::AddressList& list) {
  std::vector<Address> result;
  for (const auto& mailbox : imap::flattened(list)) result.push_back(Address{mailbox.name, mailbox.email});
  return result;
}

std::map<std::string, std::vector<MessageLocation>> groupedByFolder(const std::vector<MessageLocation>& locations) {
  std::map<std::string, std::vector<MessageLocation>> groups;
  for (const auto& location : locations) groups[location.folderPath].push_back(location);
  return groups;
}

}  // namespace quillmere
