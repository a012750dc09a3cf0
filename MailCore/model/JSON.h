#pragma once

// The JSON forms of the mail values, on nlohmann::json. Every form follows
// the same rules: keys are the field names; an absent optional is left out on
// writing, and a missing key or null reads as absent; every other key is
// required; unknown keys are ignored; a date is seconds since 1 January 2001
// UTC; bytes are standard Base64; an enumeration is its raw value string.
//
// Types take part by declaring to_json/from_json beside them in namespace
// quillmere (found by argument-dependent lookup); their from_json reads its
// fields through requiredField/optionalField so that every failure is a
// DecodingError.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/Date.h"
#include "model/Error.h"
#include "model/RawValue.h"

namespace quillmere {

using JSON = nlohmann::json;

// A JSON form that cannot be read: text that is not JSON, a required key that
// is missing or null, a value of the wrong JSON type, a string that is not
// one of an enumeration's raw values, or text that is not Base64.
class DecodingError : public Error {
 public:
  using Error::Error;
};

// A date as seconds since 2001 (a whole number is written without a fraction).
void to_json(JSON& json, const Date& date);
void from_json(const JSON& json, Date& date);

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

[[noreturn]] void throwTypeMismatch(const char* expected, const JSON& found);
bool isValidUTF8(std::string_view text);
std::string repairedUTF8(std::string_view text);
}  // namespace detail

// Reads one JSON value strictly as T: a string only from a string, a bool only
// from a bool, an integer only from a whole number in range, an enumeration
// only from one of its raw values; structures through their from_json.
template <class T>
T decodeValue(const JSON& json) {
  if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) detail::throwTypeMismatch("a string", json);
    return json.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) detail::throwTypeMismatch("a bool", json);
    return json.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (json.is_number_unsigned()) {
      auto value = json.get<std::uint64_t>();
      if (value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) detail::throwTypeMismatch("a smaller number", json);
      return static_cast<T>(value);
    }
    if (json.is_number_integer()) {
      auto value = json.get<std::int64_t>();
      if (value < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          (value > 0 && static_cast<std::uint64_t>(value) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        detail::throwTypeMismatch("a smaller number", json);
      return static_cast<T>(value);
    }
    if (json.is_number_float()) {
      double value = json.get<double>();
      if (value != static_cast<double>(static_cast<std::int64_t>(value)) || value < static_cast<double>(std::numeric_limits<T>::min()) ||
          value > static_cast<double>(std::numeric_limits<T>::max()))
        detail::throwTypeMismatch("a whole number", json);
      return static_cast<T>(value);
    }
    detail::throwTypeMismatch("a number", json);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) detail::throwTypeMismatch("a number", json);
    return json.get<T>();
  } else if constexpr (RawValueEnum<T>) {
    if (!json.is_string()) detail::throwTypeMismatch("a string", json);
    const auto& raw = json.get_ref<const std::string&>();
    if (auto value = fromRawValue<T>(raw)) return *value;
    throw DecodingError("\"" + raw + "\" is not a known value");
  } else if constexpr (detail::IsVector<T>::value) {
    if (!json.is_array()) detail::throwTypeMismatch("an array", json);
    T values;
    values.reserve(json.size());
    for (const auto& element : json) values.push_back(decodeValue<typename T::value_type>(element));
    return values;
  } else {
    T value{};
    from_json(json, value);
    return value;
  }
}

// A key that must be present and not null.
template <class T>
T requiredField(const JSON& object, const char* key) {
  if (!object.is_object()) detail::throwTypeMismatch("an object", object);
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) throw DecodingError(std::string("missing key \"") + key + "\"");
  try {
    return decodeValue<T>(*found);
  } catch (const DecodingError& error) {
    throw DecodingError(std::string(key) + ": " + error.what());
  }
}

// A key that may be missing or null, both read as absent.
template <class T>
std::optional<T> optionalField(const JSON& object, const char* key) {
  if (!object.is_object()) detail::throwTypeMismatch("an object", object);
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  try {
    return decodeValue<T>(*found);
  } catch (const DecodingError& error) {
    throw DecodingError(std::string(key) + ": " + error.what());
  }
}

// Writes the key only when the value is present.
template <class T>
void setOptional(JSON& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

// The compact JSON text of a value. Text that is not valid UTF-8 is written
// with U+FFFD in place of each bad sequence. Never throws for the mail values.
template <class T>
std::string encodeJSON(const T& value) {
  JSON json = value;
  return json.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

// Reads a value from JSON text (invalid UTF-8 first repaired to U+FFFD).
// Throws DecodingError when the text is not JSON or not this value's form.
template <class T>
T decodeJSON(std::string_view text) {
  JSON json = detail::isValidUTF8(text) ? JSON::parse(text.begin(), text.end(), nullptr, false)
                                        : JSON::parse(detail::repairedUTF8(text), nullptr, false);
  if (json.is_discarded()) throw DecodingError("not valid JSON");
  try {
    return decodeValue<T>(json);
  } catch (const JSON::exception& error) {
    throw DecodingError(error.what());
  }
}

}  // namespace quillmere

// Enumerations with raw values are written as their raw value string; read
// them with decodeValue, which rejects unknown strings.
template <quillmere::RawValueEnum E>
struct nlohmann::adl_serializer<E, void> {
  static void to_json(json& json, E value) { json = std::string(rawValue(value)); }
  static void from_json(const json& json, E& value) { value = quillmere::decodeValue<E>(json); }
};
