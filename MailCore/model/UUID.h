#pragma once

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

}  // namespace quillmere

template <>
struct std::hash<quillmere::UUID> {
  size_t operator()(const quillmere::UUID& uuid) const noexcept {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(uuid.bytes.data()), uuid.bytes.size()));
  }
};
