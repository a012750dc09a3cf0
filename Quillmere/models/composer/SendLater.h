#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/Date.h"
#include "text/Calendar.h"

namespace quillmere {

// The quick choices of the composer's Later menu, in menu order.
enum class SendLater { inAnHour, thisEvening, tomorrowMorning, mondayMorning };

inline constexpr std::array kAllSendLater = {SendLater::inAnHour, SendLater::thisEvening, SendLater::tomorrowMorning,
                                             SendLater::mondayMorning};

// "inAnHour", ...; the menu's title ("In 1 hour", ...).
std::string_view rawValue(SendLater choice);
std::string_view title(SendLater choice);
std::optional<SendLater> sendLater(std::string_view rawValue);

// When the choice sends, counted from `now` in `calendar`: calendar days,
// never 86,400 s; a time a clock change repeats is its first occurrence, one
// it skips the first moment after the gap. 18:00:00 exactly already counts as
// past for this evening; a Monday before 08:00 is that Monday. Never fails.
Date date(SendLater choice, Date now, const Calendar& calendar);

// A moment as the send-later panel's calendar and time fields show it:
// month 1...12, hour 0...23.
struct WallTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  auto operator<=>(const WallTime&) const = default;
};
WallTime wallTime(Date date, const Calendar& calendar);
// The moment of that wall time (seconds zero); a repeated time is its first
// occurrence, a skipped one the first moment after the gap; out-of-range
// fields carry over (minute 60 is the next hour). Absent when the calendar
// cannot represent it.
std::optional<Date> dateOf(const WallTime& time, const Calendar& calendar);

}  // namespace quillmere
