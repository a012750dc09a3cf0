/*
 * Checks the texts at fixed moments around a New York clock change, in English and German, with
 * cases placed on either side of each limit. Dates are built by at() from the `us` calendar, so
 * that constant has to stay ahead of kNow, which is computed from it at start-up. The last test
 * compares DateSections with dateSectionTitle over many dates.
 */
#include "models/base/DateTexts.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// Wednesday 11 March 2026 at 08:00 in New York, three days after the clock
// went forward (Sunday 8 March).
const Calendar us("America/New_York", Calendar::kSunday, "en_US");
// The zone is the same, so a moment falls on the same day in both calendars and the texts differ
// by locale.
const Calendar germany("America/New_York", Calendar::kMonday, "de_DE");

// The date must exist, as the result is dereferenced unchecked. Minutes are added as elapsed time
// after the hour.
Date at(int year, int month, int day, int hour, int minute = 0) {
  return us.settingHour(hour, *us.date(year, month, day))->adding(minute * 60.0);
}
const Date kNow = at(2026, 3, 11, 8);

TEST(DateTexts, RowDates) {
  struct Case {
    const char* name;
    Date date;
    const char* english;
    const char* german;
  };
  // The two cases on 5 March fix the limit: 08:00 is only 143 real hours before kNow, yet six days
  // by the wall clock. English times hold a narrow no-break space before AM and PM, which an
  // ordinary space would not match.
  const Case cases[] = {
      {"earlier today", at(2026, 3, 11, 0, 5), "12:05\u202fAM", "00:05"},
      {"later today", at(2026, 3, 11, 23, 59), "11:59\u202fPM", "23:59"},
      {"23:30 yesterday: under a day", at(2026, 3, 10, 23, 30), "Tue", "Di"},
      {"five whole days, across the clock change", at(2026, 3, 6, 8), "Fri", "Fr"},
      {"just under six days", at(2026, 3, 5, 8, 1), "Thu", "Do"},
      {"exactly six whole days", at(2026, 3, 5, 8), "Mar 5", "5. März"},
      {"tomorrow", at(2026, 3, 12, 9), "Mar 12", "12. März"},
      {"last year", at(2025, 12, 31, 23), "Dec 31, 2025", "31. Dez. 2025"},
      {"next year", at(2027, 1, 1, 0), "Jan 1, 2027", "1. Jan. 2027"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatRowDate(c.date, kNow, us), c.english);
    EXPECT_EQ(formatRowDate(c.date, kNow, germany), c.german);
  }
}

TEST(DateTexts, SectionTitles) {
  struct Case {
    const char* name;
    Date date;
    Date now;
    const char* english;
    const char* german;
  };
  // Each case brings its own now, which the turn of the year needs. Fixed titles stay English
  // under the German calendar; weekdays and months follow the locale.
  const Case cases[] = {
      {"today", at(2026, 3, 11, 0, 1), kNow, "Today", "Today"},
      {"23:30 yesterday", at(2026, 3, 10, 23, 30), kNow, "Yesterday", "Yesterday"},
      {"two days back", at(2026, 3, 9, 12), kNow, "Monday", "Montag"},
      {"six days back, before the clock change", at(2026, 3, 5, 23, 59), kNow, "Thursday", "Donnerstag"},
      {"seven days back, same month", at(2026, 3, 4, 12), kNow, "Earlier this month", "Earlier this month"},
      {"later this month", at(2026, 3, 20, 12), kNow, "Earlier this month", "Earlier this month"},
      {"last month", at(2026, 2, 27, 12), kNow, "February", "Februar"},
      {"last December in January", at(2025, 12, 20, 12), at(2026, 1, 10, 8), "December 2025", "Dezember 2025"},
      {"the week before, in the new year", at(2025, 12, 29, 12), at(2026, 1, 2, 8), "Monday", "Montag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dateSectionTitle(c.date, c.now, us), c.english);
    EXPECT_EQ(dateSectionTitle(c.date, c.now, germany), c.german);
  }
}

// Midnight and 23:59 are the outer minutes of today and yesterday.
TEST(DateTexts, Timestamps) {
  EXPECT_EQ(formatTimestamp(at(2026, 3, 11, 0, 0), kNow, us), "Today at 12:00\u202fAM");
  EXPECT_EQ(formatTimestamp(at(2026, 3, 10, 23, 59), kNow, germany), "Yesterday at 23:59");
  EXPECT_EQ(formatTimestamp(at(2026, 3, 9, 14, 5), kNow, us), "Mar 9, 2026, 2:05\u202fPM");
  EXPECT_EQ(formatTimestamp(at(2026, 3, 9, 14, 5), kNow, germany), "09.03.2026, 14:05");
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

// Many dates against one now, hour by hour over two clock changes, give
// what dateSectionTitle gives each of them alone.
TEST(DateTexts, SectionsOfManyDatesMatchOneByOne) {
  const Calendar us("America/New_York", Calendar::kSunday, "en_US");
  const Date now = *us.date(2026, 3, 11);
  DateSections sections(now, us);
  // Half-hour steps are exact in a double, so no error builds up over the 340 days.
  for (double hours = 24 * 40; hours > -24 * 300; hours -= 0.5) {
    const Date date = now.adding(hours * 3600);
    ASSERT_EQ(sections.title(date), dateSectionTitle(date, now, us)) << hours;
  }
  // The walk ended on a distant day, so this title comes from the map and not from the last-day
  // shortcut.
  EXPECT_EQ(sections.title(now), "Today");
}

}  // namespace
}  // namespace quillmere
