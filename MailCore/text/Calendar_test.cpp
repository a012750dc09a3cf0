/*
 * Checks that moves in local time land on the right instant when clocks change. Inputs and
 * expected values are built in UTC by a helper, while the calls under test go to a Berlin
 * calendar, so each expectation carries the zone's offset explicitly: one hour in winter, two in
 * summer. Two tests walk tables of cases; the last one chains two calls.
 */
#include "text/Calendar.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// Europe/Berlin in 2026: clocks go forward at 02:00 on 29 March (02:00 to
// 02:59 never happen) and back at 03:00 on 25 October (02:00 to 02:59
// happen twice).
const Calendar berlin("Europe/Berlin", Calendar::kMonday, "de_DE");

// UTC has no clock changes, so adding plain seconds to midnight gives the exact hour. The day must
// exist, because the optional is dereferenced unchecked.
Date utc(int year, int month, int day, int hour, int minute = 0) {
  static const Calendar zero("UTC", Calendar::kMonday, "en_US");
  return zero.date(year, month, day)->adding(hour * 3600.0 + minute * 60.0);
}

TEST(Calendar, SettingAnHourSkipsGapsAndTakesTheFirstOfRepeats) {
  struct Case {
    const char* name;
    Date date;
    int hour;
    Date expected;
  };
  const Case cases[] = {
      {"ordinary day, winter", utc(2026, 1, 10, 15), 9, utc(2026, 1, 10, 8)},
      {"ordinary day, summer", utc(2026, 7, 10, 3), 9, utc(2026, 7, 10, 7)},
      {"an hour the spring change skips", utc(2026, 3, 29, 10), 2, utc(2026, 3, 29, 1)},  // 03:00 CEST
      {"the hour after the gap", utc(2026, 3, 29, 10), 3, utc(2026, 3, 29, 1)},
      {"an hour the autumn change repeats", utc(2026, 10, 25, 10), 2, utc(2026, 10, 25, 0)},  // first, CEST
      {"after the repeat", utc(2026, 10, 25, 10), 9, utc(2026, 10, 25, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(berlin.settingHour(c.hour, c.date), c.expected);
  }
  // Hour 24 is refused rather than rolled over to the next midnight.
  EXPECT_EQ(berlin.settingHour(24, utc(2026, 1, 1, 0)), std::nullopt);
}

TEST(Calendar, NextDateIsStrictlyLaterAndOnTheWeekday) {
  struct Case {
    const char* name;
    Date after;
    std::optional<int> weekday;
    Date expected;
  };
  // 08:00 in Berlin is 07:00 UTC in winter but 06:00 UTC on 30 March, the day after clocks go
  // forward.
  const Case cases[] = {
      {"later the same day", utc(2026, 1, 5, 6), std::nullopt, utc(2026, 1, 5, 7)},
      {"exactly then: the next day", utc(2026, 1, 5, 7), std::nullopt, utc(2026, 1, 6, 7)},
      {"Monday before eight", utc(2026, 1, 5, 6, 59), Calendar::kMonday, utc(2026, 1, 5, 7)},
      {"Monday at eight: a week later", utc(2026, 1, 5, 7), Calendar::kMonday, utc(2026, 1, 12, 7)},
      {"Sunday: the next day", utc(2026, 1, 4, 20), Calendar::kMonday, utc(2026, 1, 5, 7)},
      {"across the spring change", utc(2026, 3, 27, 12), Calendar::kMonday, utc(2026, 3, 30, 6)},
      {"across the autumn change", utc(2026, 10, 23, 12), Calendar::kMonday, utc(2026, 10, 26, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(berlin.nextDate(c.after, 8, c.weekday), c.expected);
  }
}

TEST(Calendar, HoursAreElapsedTimeAcrossAClockChange) {
  Date midnight = berlin.startOfDay(utc(2026, 3, 29, 12));
  EXPECT_EQ(midnight, utc(2026, 3, 28, 23));
  // Eight elapsed hours from 23:00 UTC give 07:00 UTC; keeping wall-clock time would give 06:00.
  EXPECT_EQ(berlin.adding(Calendar::Unit::hour, 8, midnight), utc(2026, 3, 29, 7));  // 09:00 CEST on the clock
}

}  // namespace
}  // namespace quillmere
