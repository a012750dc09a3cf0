#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// A 128-bit universally unique identifier.
struct UUID {
  std::array<std::uint8_t, 16> bytes{};

  // A fresh random (version 4) UUID from the system's secure random source.
  static UUID random();

  // The canonical form: 36 characters, 8-4-4-4-12 hexadecimal digits joined
  // by hyphens, in either letter case. Anything else is absent.
  static std::optional<UUID> parse(std::string_view text);

  // The canonical form with upper-case hexadecimal digits.
  std::string uuidString() const;

  constexpr auto operator<=>(const UUID&) const = default;
};

// JSON form: the canonical text, written in upper case, read in either case.
void to_json(nlohmann::json& json, const UUID& uuid);
void from_json(const nlohmann::json& json, UUID& uuid);

}  // namespace quillmere

template <>
struct std::hash<quillmere::UUID> {
  size_t operator()(const quillmere::UUID& uuid) const noexcept {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(uuid.bytes.data()), uuid.bytes.size()));
  }
};
