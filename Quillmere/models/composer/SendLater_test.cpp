/*
 * Checks the send-later choices and the wall-time conversions against fixed moments, most of them
 * close to a clock change in Berlin or New York. Inputs and expected values are written in UTC, so
 * the tables do not rely on the zone arithmetic being tested. Each table row carries a sentence
 * that is printed when it fails.
 */
#include "models/composer/SendLater.h"

#include <gtest/gtest.h>

#include <ctime>

namespace quillmere {
namespace {

// The moment of a UTC wall time.
Date utc(int year, int month, int day, int hour, int minute, int second = 0) {
  // Zeroed first, since tm has more fields than the six set here. It counts years from 1900 and
  // months from 0.
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // timegm reads the fields as UTC, where mktime would apply the zone of the machine running the
  // test.
  return Date::fromUnix(static_cast<double>(timegm(&fields)));
}

// One row: the choice made at now, in the given zone, must send at expected.
struct Case {
  const char* zone;
  SendLater choice;
  Date now;
  Date expected;
  const char* why;
};

// To check a row, convert both moments to local time. Berlin, 28 March 17:00 UTC is 18:00 CET, so
// this evening has just passed; the next one is 18:00 CEST on 29 March, which is 16:00 UTC and 23
// hours later.
TEST(SendLater, TimesAcrossClockChangesAndBoundaries) {
  // Berlin: CET is UTC+1, CEST UTC+2; 2026 changes on 29 March and 25 October.
  // New York: EST is UTC-5, EDT UTC-4; 2026 changes on 8 March and 1 November.
  const Case cases[] = {
      {"Europe/Berlin", SendLater::inAnHour, utc(2026, 3, 29, 0, 30), utc(2026, 3, 29, 1, 30),
       "an hour is elapsed time across the gap"},
      {"Europe/Berlin", SendLater::tomorrowMorning, utc(2026, 3, 28, 22, 59), utc(2026, 3, 29, 6, 0),
       "Saturday 23:59 CET: Sunday 08:00 CEST, not Monday"},
      {"Europe/Berlin", SendLater::thisEvening, utc(2026, 3, 28, 17, 0), utc(2026, 3, 29, 16, 0),
       "18:00:00 exactly is tomorrow's evening, a day that is 23 hours long"},
      {"Europe/Berlin", SendLater::thisEvening, utc(2026, 3, 28, 16, 59), utc(2026, 3, 28, 17, 0),
       "17:59 is today's evening"},
      {"Europe/Berlin", SendLater::thisEvening, utc(2026, 10, 24, 16, 0), utc(2026, 10, 25, 17, 0),
       "18:00:00 CEST: Sunday 18:00 CET, a day of 25 hours"},
      {"Europe/Berlin", SendLater::tomorrowMorning, utc(2026, 10, 24, 21, 59), utc(2026, 10, 25, 7, 0),
       "Saturday 23:59 CEST: Sunday 08:00 CET"},
      {"Europe/Berlin", SendLater::mondayMorning, utc(2026, 10, 25, 0, 30), utc(2026, 10, 26, 7, 0),
       "Sunday in the repeated hour: Monday 08:00 CET"},
      {"Europe/Berlin", SendLater::mondayMorning, utc(2026, 3, 30, 5, 30), utc(2026, 3, 30, 6, 0),
       "Monday 07:30: that Monday"},
      {"Europe/Berlin", SendLater::mondayMorning, utc(2026, 3, 30, 6, 0), utc(2026, 4, 6, 6, 0),
       "Monday 08:00:00 exactly: the next Monday"},
      {"Europe/Berlin", SendLater::mondayMorning, utc(2026, 3, 23, 8, 0), utc(2026, 3, 30, 6, 0),
       "Monday 09:00 CET: the next Monday, after the change"},
      {"America/New_York", SendLater::tomorrowMorning, utc(2026, 3, 8, 4, 59), utc(2026, 3, 8, 12, 0),
       "Saturday 23:59 EST: Sunday 08:00 EDT"},
      {"America/New_York", SendLater::thisEvening, utc(2026, 3, 7, 23, 0), utc(2026, 3, 8, 22, 0),
       "18:00:00 EST: Sunday 18:00 EDT"},
      {"America/New_York", SendLater::thisEvening, utc(2026, 10, 31, 22, 0), utc(2026, 11, 1, 23, 0),
       "18:00:00 EDT: Sunday 18:00 EST"},
      {"America/New_York", SendLater::thisEvening, utc(2026, 11, 1, 5, 30), utc(2026, 11, 1, 23, 0),
       "in the repeated hour: the same day's evening"},
      {"America/New_York", SendLater::mondayMorning, utc(2026, 11, 1, 4, 30), utc(2026, 11, 2, 13, 0),
       "Sunday 00:30 EDT: Monday 08:00 EST"},
      {"America/New_York", SendLater::mondayMorning, utc(2026, 11, 2, 12, 30), utc(2026, 11, 2, 13, 0),
       "Monday 07:30 EST: that Monday"},
      {"America/New_York", SendLater::inAnHour, utc(2026, 11, 1, 5, 30), utc(2026, 11, 1, 6, 30),
       "an hour is an hour in the repeated hour"},
  };
  for (const Case& c : cases) {
    // The week starts on Sunday here, yet the Monday rows expect the next Monday to come, whatever
    // the first day of the week: from Sunday 25 October that is the 26th.
    Calendar calendar(c.zone, Calendar::kSunday, "en_US");
    EXPECT_EQ(date(c.choice, c.now, calendar), c.expected) << c.zone << " " << rawValue(c.choice) << ": " << c.why;
  }
}

TEST(SendLater, MenuOrderTitlesAndRawValues) {
  // Matched to kAllSendLater by position, so a new or moved choice needs its title at the same
  // index.
  const char* titles[] = {"In 1 hour", "This evening, 6 PM", "Tomorrow, 8 AM", "Monday, 8 AM"};
  for (size_t i = 0; i < kAllSendLater.size(); ++i) {
    EXPECT_EQ(title(kAllSendLater[i]), titles[i]);
    // A round trip: each raw value must lead back to its own choice, which also proves the raw
    // values distinct.
    EXPECT_EQ(sendLater(rawValue(kAllSendLater[i])), kAllSendLater[i]);
  }
  EXPECT_FALSE(sendLater("nextYear"));
  EXPECT_FALSE(sendLater(""));
}

// The rows cover a gap, a repeated hour and two kinds of carrying. Minute 60 after 23:00 on 31
// December is midnight CET on 1 January, or 23:00 UTC the day before. February 2026 has 28 days,
// so the 30th runs two days into March.
TEST(SendLater, WallTimesOfThePanel) {
  Calendar berlin("Europe/Berlin", Calendar::kMonday, "de_DE");
  struct {
    WallTime time;
    Date expected;
    const char* why;
  } cases[] = {
      {{2026, 3, 29, 2, 30}, utc(2026, 3, 29, 1, 0), "a skipped time: the first moment after the gap"},
      {{2026, 10, 25, 2, 30}, utc(2026, 10, 25, 0, 30), "a repeated time: its first occurrence"},
      {{2026, 12, 31, 23, 60}, utc(2026, 12, 31, 23, 0), "minute 60 carries into the next hour and year"},
      {{2026, 2, 30, 8, 0}, utc(2026, 3, 2, 7, 0), "30 February is 2 March"},
  };
  // dateOf returns an optional, so an absent result fails the comparison too.
  for (const auto& c : cases) EXPECT_EQ(dateOf(c.time, berlin), c.expected) << c.why;
  // Both moments read 02:30, first in CEST, then in CET. The fields cannot tell them apart, so
  // passing them to dateOf gives the first moment for either.
  EXPECT_EQ(wallTime(utc(2026, 10, 25, 0, 30), berlin), (WallTime{2026, 10, 25, 2, 30}));
  EXPECT_EQ(wallTime(utc(2026, 10, 25, 1, 30), berlin), (WallTime{2026, 10, 25, 2, 30})) << "the second occurrence";
}

}  // namespace
}  // namespace quillmere
