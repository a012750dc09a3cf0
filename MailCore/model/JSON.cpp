/*
 * Moves dates to and from JSON as a number of seconds, and gives the header's templates their
 * out-of-line helpers for type errors and UTF-8 repair.
 */
#include "model/JSON.h"

#include <cmath>

#include "base/Unicode.h"

namespace quillmere {

void to_json(JSON& json, const Date& date) {
  double seconds = date.sinceReferenceDate();
  // Whole seconds are written as an integer ("-978307200", not "-978307200.0").
  if (std::isfinite(seconds) && seconds == std::trunc(seconds) && std::fabs(seconds) < 9.0e15) {
    // The bound lies below 2^53, about 9.007e15, so the cast to a 64-bit integer is exact.
    json = static_cast<std::int64_t>(seconds);
  } else {
    // Fractions such as 1.5 and very large values stay doubles.
    json = seconds;
  }
}

void from_json(const JSON& json, Date& date) { date = Date::fromReferenceDate(decodeValue<double>(json)); }

namespace detail {

void throwTypeMismatch(const char* expected, const JSON& found) {
  throw DecodingError(std::string("expected ") + expected + ", found " + found.type_name());
}

bool isValidUTF8(std::string_view text) { return Unicode::isValidUTF8(text); }
std::string repairedUTF8(std::string_view text) { return Unicode::repaired(text); }

}  // namespace detail
}  // namespace quillmere
