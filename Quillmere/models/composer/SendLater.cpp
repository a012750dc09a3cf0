/*
 * Turns a send-later choice into the moment it stands for, and converts moments to and from the
 * wall-clock fields a panel shows. The choices go through Calendar's own day and hour arithmetic,
 * while the two wall-time functions each ask Calendar for an ICU calendar and work on its fields
 * directly. Nothing is kept between calls, so the result depends on the arguments alone.
 */
#include "models/composer/SendLater.h"

#include <cmath>

#include <unicode/calendar.h>

namespace quillmere {

namespace {

constexpr double kHour = 3600;
constexpr double kWeek = 7 * 24 * kHour;

}  // namespace

std::string_view rawValue(SendLater choice) {
  switch (choice) {
    case SendLater::inAnHour: return "inAnHour";
    case SendLater::thisEvening: return "thisEvening";
    case SendLater::tomorrowMorning: return "tomorrowMorning";
    case SendLater::mondayMorning: return "mondayMorning";
  }
  return "";
}

std::string_view title(SendLater choice) {
  switch (choice) {
    case SendLater::inAnHour: return "In 1 hour";
    case SendLater::thisEvening: return "This evening, 6 PM";
    case SendLater::tomorrowMorning: return "Tomorrow, 8 AM";
    case SendLater::mondayMorning: return "Monday, 8 AM";
  }
  return "";
}

std::optional<SendLater> sendLater(std::string_view raw) {
  for (SendLater choice : kAllSendLater)
    if (rawValue(choice) == raw) return choice;
  return std::nullopt;
}

Date date(SendLater choice, Date now, const Calendar& calendar) {
  switch (choice) {
    case SendLater::inAnHour:
      // Elapsed time, not wall time: an hour later holds even across a clock change.
      return now.adding(kHour);
    case SendLater::thisEvening: {
      Date evening = calendar.settingHour(18, now).value_or(now);
      // Strictly later, so 18:00:00 itself moves on to the next day.
      if (evening > now) return evening;
      // The day is added to 18:00, not to now, which keeps the hour on a day of 23 or 25 hours.
      return calendar.adding(Calendar::Unit::day, 1, evening).value_or(evening);
    }
    case SendLater::tomorrowMorning: {
      // Day first, then hour: Saturday 23:59 becomes Sunday 23:59, then Sunday 08:00.
      Date tomorrow = calendar.adding(Calendar::Unit::day, 1, now).value_or(now);
      return calendar.settingHour(8, tomorrow).value_or(tomorrow);
    }
    case SendLater::mondayMorning:
      return calendar.nextDate(now, 8, Calendar::kMonday).value_or(now.adding(kWeek));
  }
  return now;
}

WallTime wallTime(Date date, const Calendar& calendar) {
  auto icu = calendar.makeICUCalendar();
  UErrorCode status = U_ZERO_ERROR;
  // ICU counts in milliseconds; floor drops the fraction of a second, also for moments before
  // 1970.
  icu->setTime(std::floor(date.secondsSince1970) * 1000.0, status);
  WallTime time;
  time.year = icu->get(UCAL_YEAR, status);
  // ICU numbers months from 0, WallTime from 1.
  time.month = icu->get(UCAL_MONTH, status) + 1;
  time.day = icu->get(UCAL_DATE, status);
  time.hour = icu->get(UCAL_HOUR_OF_DAY, status);
  time.minute = icu->get(UCAL_MINUTE, status);
  // ICU calls do nothing once status holds an error, so one check covers them all; a failure gives
  // all zeros.
  return U_SUCCESS(status) ? time : WallTime{};
}

std::optional<Date> dateOf(const WallTime& time, const Calendar& calendar) {
  auto icu = calendar.makeICUCalendar();
  // Without this the milliseconds of the current time would stay in the result, as set() below
  // does not touch them.
  icu->clear();
  icu->setLenient(true);
  // Takes effect only in lenient mode. In Berlin 02:30 on 29 March 2026 becomes 03:00 CEST.
  icu->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  icu->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  icu->set(time.year, time.month - 1, time.day, time.hour, time.minute, 0);
  UErrorCode status = U_ZERO_ERROR;
  const UDate millis = icu->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return Date::fromUnix(millis / 1000.0);
}

}  // namespace quillmere
