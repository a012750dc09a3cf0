/*
 * Checks the wake-up and reminder times around New York's two clock changes of 2026, then the
 * mapping from numbers and raw strings to enum values. Expected times are written with local()
 * where the wall clock is the point, and with utc() where the offset after a change must be pinned
 * independently of the New York calendar.
 */
#include "models/base/SnoozeOption.h"

#include <gtest/gtest.h>

#include "models/app/Mailbox.h"

namespace quillmere {
namespace {

// New York in 2026: clocks go forward on Sunday 8 March at 02:00 and back on
// Sunday 1 November at 02:00. UTC-5 in winter, UTC-4 in summer.
const Calendar newYork("America/New_York", Calendar::kSunday, "en_US");

// A wall-clock time in New York (one that exists).
Date local(int month, int day, int hour, int minute = 0) {
  // The hour is set on the clock, so local(3, 8, 9) is 09:00 even though that day lost an hour;
  // only the minutes are added as elapsed time.
  return newYork.settingHour(hour, *newYork.date(2026, month, day))->adding(minute * 60.0);
}

Date utc(int month, int day, int hour, int minute = 0) {
  // UTC has no clock changes, so adding seconds to the day's start always lands on the hour asked
  // for.
  static const Calendar zero("UTC", Calendar::kMonday, "en_US");
  return zero.date(2026, month, day)->adding(hour * 3600.0 + minute * 60.0);
}

// Over the spring gap, 00:30 is 05:30 UTC, and three elapsed hours give 08:30 UTC, which the clock
// shows as 04:30. Monday 08:00 is 12:00 UTC after the spring change and 13:00 UTC after the autumn
// one. A snooze at exactly Monday 08:00 goes to the 19th, a week on.
TEST(SnoozeOption, WakeDatesAcrossBothClockChanges) {
  struct Case {
    const char* name;
    SnoozeOption option;
    Date now;
    Date expected;
  };
  const Case cases[] = {
      {"later today runs past midnight", SnoozeOption::laterToday, local(1, 14, 22, 30), local(1, 15, 1, 30)},
      {"later today over the spring gap", SnoozeOption::laterToday, local(3, 8, 0, 30), utc(3, 8, 8, 30)},
      {"tomorrow at 23:59", SnoozeOption::tomorrow, local(1, 14, 23, 59), local(1, 15, 8)},
      {"tomorrow at 00:01", SnoozeOption::tomorrow, local(1, 14, 0, 1), local(1, 15, 8)},
      // Eight elapsed hours from a midnight before the change: 09:00 on the clock.
      {"tomorrow on the spring change", SnoozeOption::tomorrow, local(3, 7, 12), local(3, 8, 9)},
      {"tomorrow on the autumn change", SnoozeOption::tomorrow, local(10, 31, 12), local(11, 1, 7)},
      {"tomorrow after the spring change", SnoozeOption::tomorrow, local(3, 8, 12), local(3, 9, 8)},
      {"next week on Monday 07:59", SnoozeOption::nextWeek, local(1, 12, 7, 59), local(1, 12, 8)},
      {"next week on Monday 08:00", SnoozeOption::nextWeek, local(1, 12, 8), local(1, 19, 8)},
      {"next week on Sunday", SnoozeOption::nextWeek, local(1, 18, 20), local(1, 19, 8)},
      {"next week over the spring change", SnoozeOption::nextWeek, local(3, 6, 12), utc(3, 9, 12)},
      {"next week over the autumn change", SnoozeOption::nextWeek, local(10, 30, 12), utc(11, 2, 13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wakeDate(c.option, c.now, newYork), c.expected);
  }
}

// Unlike the snooze for tomorrow, a reminder on 8 March stays at 09:00 on the clock, which is
// 13:00 UTC in summer time; on 5 November the same hour is 14:00 UTC.
TEST(FollowUpOption, RemindersFallAtNineWhateverTheTimeOfDay) {
  struct Case {
    const char* name;
    FollowUpOption option;
    Date from;
    Date expected;
  };
  const Case cases[] = {
      {"one day at 23:50", FollowUpOption::oneDay, local(3, 4, 23, 50), local(3, 5, 9)},
      {"one day at 00:10", FollowUpOption::oneDay, local(3, 5, 0, 10), local(3, 6, 9)},
      {"three days from a Friday afternoon", FollowUpOption::threeDays, local(1, 16, 15), local(1, 19, 9)},
      {"a week over the spring change", FollowUpOption::oneWeek, local(3, 4, 18), utc(3, 11, 13)},
      {"a week over the autumn change", FollowUpOption::oneWeek, local(10, 29, 18), utc(11, 5, 14)},
      {"one day onto the spring change", FollowUpOption::oneDay, local(3, 7, 10), utc(3, 8, 13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(remindAt(c.option, c.from, newYork), c.expected);
  }
}

TEST(FollowUpOption, OnlyOneThreeAndSevenDays) {
  // The range takes in a negative number, zero and the neighbours of each accepted value.
  for (int days = -1; days <= 8; ++days) {
    auto option = followUpOption(days);
    EXPECT_EQ(option.has_value(), days == 1 || days == 3 || days == 7) << days;
    if (option) {
      EXPECT_EQ(quillmere::days(*option), days);
    }
  }
}

// Matching is by the whole string and its case: "Inbox" is not "inbox", and "later" does not stand
// for "laterToday".
TEST(Mailbox, RawValuesAreExact) {
  EXPECT_EQ(fromRawValue<Mailbox>("inbox"), Mailbox::inbox);
  EXPECT_EQ(fromRawValue<Mailbox>("Inbox"), std::nullopt);
  EXPECT_EQ(fromRawValue<SnoozeOption>("later"), std::nullopt);
  EXPECT_EQ(fromRawValue<InboxSplit>("Updates"), std::nullopt);
  EXPECT_EQ(actionRole(Mailbox::waiting), FolderRole::inbox);
  EXPECT_EQ(scope(Mailbox::junk), ThreadQuery::Scope::role(FolderRole::junk));
  EXPECT_EQ(scope(Mailbox::snoozed), ThreadQuery::Scope::snoozed());
}

}  // namespace
}  // namespace quillmere
