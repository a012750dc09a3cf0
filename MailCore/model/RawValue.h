#pragma once

#include <concepts>
#include <optional>
#include <string_view>
#include <type_traits>

namespace quillmere {

// Enumerations whose stored and JSON form is a raw value string. Each such
// enumeration provides a constexpr rawValue(E) beside it and specialises
// EnumCases<E> with `static constexpr std::array all`, its cases in
// declaration order.
template <class E>
struct EnumCases;

template <class E>
concept RawValueEnum = std::is_enum_v<E> && requires(E value) {
  EnumCases<E>::all;
  { rawValue(value) } -> std::convertible_to<std::string_view>;
};

// Every case, in declaration order.
template <RawValueEnum E>
constexpr const auto& allCases() {
  return EnumCases<E>::all;
}

// Exactly the raw values of E, case-sensitive and untrimmed; anything else
// is absent.
template <RawValueEnum E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
  for (E value : EnumCases<E>::all) {
    if (rawValue(value) == raw) return value;
  }
  return std::nullopt;
}

}  // namespace quillmere
