/*
 * Builds the JSON text of short strings and address lists by hand, giving up on any byte outside
 * 0x20 to 0x7F.
 */
#include "model/PlainJSON.h"

namespace quillmere {

bool appendPlainJSONString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7F) return false;
    // Within the accepted range, only these two characters need a backslash.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return true;
}

std::optional<std::string> plainAddressListJSON(const std::vector<Address>& addresses) {
  // The library writes an object's keys in sorted order.
  std::string json = "[";
  for (const auto& address : addresses) {
    // A size above 1 means an object already follows the "[".
    if (json.size() > 1) json += ',';
    json += "{\"email\":";
    if (!appendPlainJSONString(json, address.email)) return std::nullopt;
    json += ",\"name\":";
    if (!appendPlainJSONString(json, address.name)) return std::nullopt;
    json += '}';
  }
  json += ']';
  return json;
}

}  // namespace quillmere
