#pragma once

#include <chrono>
#include <compare>
#include <functional>

namespace quillmere {

// An instant in time. Stored as seconds since 1 January 1970 UTC, the form
// the database uses; the JSON forms count from 1 January 2001 and convert at
// their edge with sinceReferenceDate()/fromReferenceDate().
struct Date {
  static constexpr double kReferenceDateOffset = 978307200.0;  // 2001-01-01 in Unix time

  double secondsSince1970 = 0;

  static Date now() {
    using namespace std::chrono;
    return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
  }
  static constexpr Date fromUnix(double seconds) { return Date{seconds}; }
  static constexpr Date fromReferenceDate(double seconds) { return Date{seconds + kReferenceDateOffset}; }

  constexpr double sinceReferenceDate() const { return secondsSince1970 - kReferenceDateOffset; }
  constexpr Date adding(double seconds) const { return Date{secondsSince1970 + seconds}; }
  constexpr double secondsSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }

  constexpr auto operator<=>(const Date&) const = default;
};

// A length of time: every time limit, pause and back-off of the mail core,
// measured against the steady clock.
using Duration = std::chrono::steady_clock::duration;

// A clock that logic reads instead of the system time, so tests can set it.
using Clock = std::function<Date()>;
inline Clock systemClock() { return [] { return Date::now(); }; }

}  // namespace quillmere
