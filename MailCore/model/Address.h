#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// An e-mail address with its display name. A plain value; equality over both
// fields. JSON form: {"name": ..., "email": ...}, both required.
struct Address {
  std::string name;   // empty when there is none
  std::string email;  // as written: no case folding, no validation

  // name, or email when name is empty (a name of spaces counts as a name).
  const std::string& displayName() const { return name.empty() ? email : name; }

  // "name <email>", or the bare email when name is empty. The name is never
  // quoted or escaped.
  std::string formatted() const;

  // The addresses typed into a To, Cc or Bcc field: pieces split at commas,
  // semicolons and line feeds (a CR LF pair does not split), each read as
  // "name <email>" or a bare address; a piece without "@" gives nothing.
  // Never fails; pure; any thread.
  static std::vector<Address> parseList(std::string_view text);

  bool operator==(const Address&) const = default;
};

void to_json(nlohmann::json& json, const Address& address);
void from_json(const nlohmann::json& json, Address& address);

}  // namespace quillmere

template <>
struct std::hash<quillmere::Address> {
  size_t operator()(const quillmere::Address& address) const noexcept {
    size_t seed = std::hash<std::string>{}(address.name);
    return seed ^ (std::hash<std::string>{}(address.email) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
  }
};
