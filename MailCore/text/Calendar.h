#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <unicode/uversion.h>

#include "model/Date.h"

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace quillmere {

// A Gregorian calendar in one time zone, with a first day of the week and a
// locale: the user's calendar as the text rules see it. A small value that is
// copied freely; tests build one with a fixed zone and first weekday instead
// of reading the machine's. Every computation works on a fresh copy of the
// ICU calendar, so one Calendar may be used from any thread.
class Calendar {
 public:
  enum class Unit { hour, day, weekOfYear, month, year };

  // Weekdays are numbered as ICU and Foundation do: 1 = Sunday ... 7 = Saturday.
  static constexpr int kSunday = 1;
  static constexpr int kMonday = 2;

  // The period [start, end) of one unit.
  struct Interval {
    Date start;
    Date end;
    bool operator==(const Interval&) const = default;
  };

  // An unknown time zone id gives UTC ("Etc/Unknown" in ICU's terms); a first
  // weekday outside 1...7 takes the locale's.
  Calendar(std::string timeZoneID, int firstWeekday, std::string localeID);

  // The user's calendar as it is now: the machine's time zone (TZ or
  // /etc/localtime), the locale from LC_ALL/LC_TIME/LANG, and that locale's
  // first weekday.
  static Calendar current();

  const std::string& timeZoneID() const { return timeZoneID_; }
  int firstWeekday() const { return firstWeekday_; }
  const std::string& localeID() const { return localeID_; }

  // 00:00 of the day that contains date (or the first moment of that day
  // where midnight is skipped by a clock change).
  Date startOfDay(Date date) const;

  // date moved by value units, keeping the wall-clock time (hours are
  // elapsed time, so they cross a clock change as it falls); absent when
  // the result falls outside what the calendar can represent.
  std::optional<Date> adding(Unit unit, std::int64_t value, Date date) const;

  // The day of date at hour:00:00. A time that a clock change skips gives
  // the first moment after the gap, one it repeats the first occurrence.
  // Absent for an hour outside 0...23.
  std::optional<Date> settingHour(int hour, Date date) const;

  // The first moment strictly after `after` at hour:00:00, on the weekday
  // (1 = Sunday ... 7) when one is given; skipped and repeated times as in
  // settingHour. Absent for an hour or weekday out of range.
  std::optional<Date> nextDate(Date after, int hour, std::optional<int> weekday) const;

  // The day, week (starting on firstWeekday()), month or year that contains date.
  std::optional<Interval> interval(Unit unit, Date date) const;

  // The first moment of the given day; absent for a day that does not exist
  // (month 13, 30 February) or out of range.
  std::optional<Date> date(std::int64_t year, std::int64_t month, std::int64_t day) const;

  // The calendar year and month (1...12) that contain date.
  int year(Date date) const;
  int month(Date date) const;

  // A fresh ICU calendar set to this zone, locale and first weekday.
  std::unique_ptr<icu::Calendar> makeICUCalendar() const;

 private:
  std::string timeZoneID_;
  int firstWeekday_;
  std::string localeID_;
  std::shared_ptr<const icu::Calendar> prototype_;
};

}  // namespace quillmere
