/*
 * Answers calendar questions for one time zone and locale: starts of days, sums, enclosing
 * intervals, the next time at a given hour, and dates from parts. The constructor sets up an ICU
 * Gregorian calendar once as a prototype, and each query works on its own clone, sets the time or
 * fields there and reads the result back as a Date. Queries that return an optional give nullopt
 * for arguments out of range or when ICU reports a failure. nextDate() is built from startOfDay(),
 * adding() and settingHour().
 */
#include "text/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <limits>

#include "base/ICUText.h"

namespace quillmere {
namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

// ICU counts milliseconds since 1970 as a double and Date counts seconds, so 1.5 seconds becomes
// 1500 and fractions survive the trip.
UDate toICU(Date date) { return date.secondsSince1970 * kMillisecondsPerSecond; }
Date fromICU(UDate date) { return Date::fromUnix(date / kMillisecondsPerSecond); }

// ICU takes 32-bit amounts. Without this check a cast would silently change the value; 4294967296,
// for example, would narrow to 0.
bool fitsInt32(std::int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

UCalendarDateFields field(Calendar::Unit unit) {
  switch (unit) {
    case Calendar::Unit::hour: return UCAL_HOUR_OF_DAY;
    case Calendar::Unit::day: return UCAL_DATE;
    case Calendar::Unit::weekOfYear: return UCAL_WEEK_OF_YEAR;
    case Calendar::Unit::month: return UCAL_MONTH;
    case Calendar::Unit::year: return UCAL_YEAR;
  }
  return UCAL_DATE;
}

// Milliseconds must be cleared as well, or the result would keep the fraction of the original
// time. set() only records the fields; ICU computes the new time when it is next read.
void clearTimeOfDay(icu::Calendar& calendar) {
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
}

// Reading the time makes ICU resolve the fields set before, so this is where an impossible date in
// a non-lenient calendar shows up as a failure.
std::optional<Date> timeOf(icu::Calendar& calendar) {
  UErrorCode status = U_ZERO_ERROR;
  UDate time = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return fromICU(time);
}

// "en_GB.UTF-8" or "de_DE@euro" as ICU's "en_GB" / "de_DE"; "C" and "POSIX"
// as ICU's POSIX English.
std::string localeFromEnvironment() {
  // The first variable that is set and not empty decides, in the usual POSIX order of precedence.
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string id(value);
    // Cuts at whichever mark comes first. "C.UTF-8" becomes "C" and so reaches the POSIX case
    // below.
    if (auto cut = id.find_first_of(".@"); cut != std::string::npos) id.resize(cut);
    if (id.empty() || id == "C" || id == "POSIX") return "en_US_POSIX";
    return id;
  }
  return "en_US_POSIX";
}

}  // namespace

Calendar::Calendar(std::string timeZoneID, int firstWeekday, std::string localeID)
    : timeZoneID_(std::move(timeZoneID)), firstWeekday_(firstWeekday), localeID_(std::move(localeID)) {
  UErrorCode status = U_ZERO_ERROR;
  // The calendar takes ownership of the zone, so it is not deleted here. For an id it does not
  // know, ICU returns a zone that behaves like GMT, not null.
  icu::TimeZone* zone = icu::TimeZone::createTimeZone(Unicode::fromUTF8(timeZoneID_));
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale(localeID_.c_str()), status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    // getGMT() returns a shared object that ICU owns, hence the clone for the calendar to adopt.
    calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), icu::Locale::getRoot(), status);
  }
  if (firstWeekday_ < 1 || firstWeekday_ > 7) {
    // Stores the locale's choice in the member, because interval() does its week arithmetic with
    // firstWeekday_. Days count from 1 for Sunday to 7 for Saturday.
    firstWeekday_ = calendar->getFirstDayOfWeek(status);
  } else {
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday_));
  }
  prototype_ = std::move(calendar);
}

Calendar Calendar::current() {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  zone->getID(id);
  // The 0 is outside 1 to 7, which makes the constructor take the first weekday from the locale.
  return Calendar(Unicode::toUTF8(id), 0, localeFromEnvironment());
}

// ICU calendars change with every set or add, so const methods need a copy; it carries the zone,
// locale and first weekday along.
std::unique_ptr<icu::Calendar> Calendar::makeICUCalendar() const {
  return std::unique_ptr<icu::Calendar>(prototype_->clone());
}

Date Calendar::startOfDay(Date date) const {
  auto calendar = makeICUCalendar();
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toICU(date), status);
  clearTimeOfDay(*calendar);
  return timeOf(*calendar).value_or(date);
}

std::optional<Date> Calendar::adding(Unit unit, std::int64_t value, Date date) const {
  if (!fitsInt32(value)) return std::nullopt;
  auto calendar = makeICUCalendar();
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toICU(date), status);
  // Days and longer units keep the wall-clock time across a daylight saving change, while hours
  // add elapsed time. A month too short for the day is pinned: 31 January plus one month is the
  // last day of February.
  calendar->add(field(unit), static_cast<int32_t>(value), status);
  if (U_FAILURE(status)) return std::nullopt;
  return timeOf(*calendar);
}

std::optional<Calendar::Interval> Calendar::interval(Unit unit, Date date) const {
  auto calendar = makeICUCalendar();
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toICU(date), status);
  if (U_FAILURE(status)) return std::nullopt;
  switch (unit) {
    case Unit::hour:
      calendar->set(UCAL_MINUTE, 0);
      calendar->set(UCAL_SECOND, 0);
      calendar->set(UCAL_MILLISECOND, 0);
      // Returns here because the shared path below clears the hour too, which would widen the
      // start to midnight.
      if (auto start = timeOf(*calendar)) return Interval{*start, start->adding(3600)};
      return std::nullopt;
    case Unit::day:
      break;
    case Unit::weekOfYear: {
      int weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
      // Adding 7 keeps the remainder from going negative. With weeks starting on Monday (2), a
      // Sunday (1) gives (1 - 2 + 7) % 7 = 6 days back.
      int daysBack = (weekday - firstWeekday_ + 7) % 7;
      calendar->add(UCAL_DATE, -daysBack, status);
      break;
    }
    case Unit::month:
      calendar->set(UCAL_DATE, 1);
      break;
    case Unit::year:
      calendar->set(UCAL_DAY_OF_YEAR, 1);
      break;
  }
  clearTimeOfDay(*calendar);
  auto start = timeOf(*calendar);
  if (U_FAILURE(status) || !start) return std::nullopt;
  if (unit == Unit::weekOfYear) {
    calendar->add(UCAL_DATE, 7, status);
  } else {
    // The end is the start of the next unit, found by calendar steps rather than fixed seconds, so
    // a day of 23 or 25 hours and months of any length come out right.
    calendar->add(field(unit), 1, status);
  }
  auto end = timeOf(*calendar);
  if (U_FAILURE(status) || !end) return std::nullopt;
  return Interval{*start, *end};
}

std::optional<Date> Calendar::settingHour(int hour, Date date) const {
  // A lenient calendar would accept 24 and roll into the next day.
  if (hour < 0 || hour > 23) return std::nullopt;
  auto calendar = makeICUCalendar();
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toICU(date), status);
  // An hour skipped by a clock change gives the first valid time after the gap, and a repeated
  // hour its earlier occurrence. Both options must be set before timeOf() resolves the fields.
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  clearTimeOfDay(*calendar);
  calendar->set(UCAL_HOUR_OF_DAY, hour);
  if (U_FAILURE(status)) return std::nullopt;
  return timeOf(*calendar);
}

std::optional<Date> Calendar::nextDate(Date after, int hour, std::optional<int> weekday) const {
  if (hour < 0 || hour > 23 || (weekday && (*weekday < 1 || *weekday > 7))) return std::nullopt;
  // Today's time may already have passed: look at most eight days ahead.
  for (int days = 0; days <= 8; ++days) {
    auto day = adding(Unit::day, days, startOfDay(after));
    if (!day) return std::nullopt;
    if (weekday) {
      auto calendar = makeICUCalendar();
      UErrorCode status = U_ZERO_ERROR;
      calendar->setTime(toICU(day->adding(43200)), status);  // noon: safely inside the day
      if (calendar->get(UCAL_DAY_OF_WEEK, status) != *weekday) continue;
    }
    auto candidate = settingHour(hour, *day);
    // The result is strictly later: asked at exactly 9:00 for hour 9, it gives the next matching
    // day.
    if (candidate && *candidate > after) return candidate;
  }
  return std::nullopt;
}

std::optional<Date> Calendar::date(std::int64_t year, std::int64_t month, std::int64_t day) const {
  if (!fitsInt32(year) || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  auto calendar = makeICUCalendar();
  calendar->clear();
  // Makes 30 February fail instead of rolling over into March. The clear() before it drops the
  // current time, so a valid date comes out at midnight.
  calendar->setLenient(false);
  calendar->set(static_cast<int32_t>(year), static_cast<int32_t>(month - 1), static_cast<int32_t>(day));
  return timeOf(*calendar);
}

int Calendar::year(Date date) const {
  auto calendar = makeICUCalendar();
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toICU(date), status);
  // The extended year runs on through zero and below, so 1 BC is 0 and no era is needed to tell
  // years apart.
  return calendar->get(UCAL_EXTENDED_YEAR, status);
}

int Calendar::month(Date date) const {
  auto calendar = makeICUCalendar();
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(toICU(date), status);
  // ICU numbers months from 0, callers from 1, matching the subtraction in date().
  return calendar->get(UCAL_MONTH, status) + 1;
}

}  // namespace quillmere
