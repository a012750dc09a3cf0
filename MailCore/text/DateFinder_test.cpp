/*
 * Runs the finder over short phrases and compares the moment, the time flag and the exact words it
 * took. Apart from the test that writes from December, the phrases are read against one fixed
 * Wednesday morning, so relative days and weekdays have known answers. Expected moments are built
 * through ICU from the same calendar settings the finder receives. The remaining tests cover text
 * that must give nothing, the order of several matches, and running time.
 */
#include "text/DateFinder.h"

#include <gtest/gtest.h>
#include <unicode/calendar.h>

#include <chrono>
#include <optional>
#include <string>

namespace quillmere {
namespace {

// Wednesday 10 March 2027, 10:00 in London (GMT).
constexpr Date kNow = Date::fromUnix(1'804'672'800);

// The locale decides how numeric dates are read: en_GB puts the day first, en_US the month.
Calendar london() { return Calendar("Europe/London", Calendar::kMonday, "en_GB"); }
Calendar newYork() { return Calendar("America/New_York", Calendar::kSunday, "en_US"); }

// The wall-clock moment in the calendar's zone.
Date at(const Calendar& calendar, int year, int month, int day, int hour = 12, int minute = 0) {
  auto cal = calendar.makeICUCalendar();
  // Clearing drops the current time, milliseconds included, so the result can equal the finder's
  // exactly. The default hour of 12 matches the noon it gives to a day without a time.
  cal->clear();
  cal->set(year, month - 1, day, hour, minute, 0);
  UErrorCode status = U_ZERO_ERROR;
  return Date::fromUnix(cal->getTime(status) / 1000.0);
}

struct Found {
  Date date;
  bool hasTime;
  std::string words;
};

// Cutting the words out of the text by offset and length tests the byte range along with the date.
std::optional<Found> first(std::string_view text, const Calendar& calendar = london()) {
  auto matches = DateFinder::find(text, kNow, calendar);
  if (matches.empty()) return std::nullopt;
  const auto& m = matches.front();
  return Found{m.date, m.hasTime, std::string(text.substr(m.offset, m.length))};
}

TEST(DateFinder, FindsDaysAndTimesAsWritten) {
  const auto c = london();
  struct Case {
    const char* text;
    Date date;
    bool hasTime;
    const char* words;
  };
  // Weekdays count forward from Wednesday, number 4: Friday is (6 - 4 + 7) % 7 = 2 days ahead, the
  // 12th, and Monday 5 days, the 15th. "next wednesday" turns 0 into 7. Times alone stay on today
  // even when already past, as 4 o'clock is at 10:00.
  const Case cases[] = {
      // Relative days, alone and with times on either side.
      {"see you tomorrow at 3pm!", at(c, 2027, 3, 11, 15), true, "tomorrow at 3pm"},
      {"3:30 p.m. tomorrow works", at(c, 2027, 3, 11, 15, 30), true, "3:30 p.m. tomorrow"},
      {"Is today OK?", at(c, 2027, 3, 10), false, "today"},
      {"tonight at 8 PM", at(c, 2027, 3, 10, 20), true, "tonight at 8 PM"},
      {"It was yesterday", at(c, 2027, 3, 9), false, "yesterday"},
      // Weekdays: the next one, today included; "next" skips today.
      {"on Friday then", at(c, 2027, 3, 12), false, "Friday"},
      {"Wednesday at 17:45", at(c, 2027, 3, 10, 17, 45), true, "Wednesday at 17:45"},
      {"next wednesday", at(c, 2027, 3, 17), false, "next wednesday"},
      {"Mon. morning", at(c, 2027, 3, 15), false, "Mon."},
      {"Friday, 2 April at noon", at(c, 2027, 4, 2, 12), true, "Friday, 2 April at noon"},
      // A day and a month in either order, with or without a year.
      {"the deadline is 12 March", at(c, 2027, 3, 12), false, "12 March"},
      {"on the 14th of April 2028", at(c, 2028, 4, 14), false, "14th of April 2028"},
      {"by March 31st, 2027 at 9h", at(c, 2027, 3, 31, 9), true, "March 31st, 2027 at 9h"},
      {"Sept. 3, 10:15", at(c, 2027, 9, 3, 10, 15), true, "Sept. 3, 10:15"},
      {"since 2 January", at(c, 2027, 1, 2), false, "2 January"},
      // Numeric dates in the locale's order.
      {"due 2027-05-06.", at(c, 2027, 5, 6), false, "2027-05-06"},
      {"due 06/05/2027 14 h", at(c, 2027, 5, 6, 14), true, "06/05/2027 14 h"},
      {"due 6.5.27", at(c, 2027, 5, 6), false, "6.5.27"},
      // Times alone fall on today.
      {"call at 9h30", at(c, 2027, 3, 10, 9, 30), true, "9h30"},
      {"at 4 o'clock", at(c, 2027, 3, 10, 4), true, "4 o'clock"},
      {"lunch at midday", at(c, 2027, 3, 10, 12), true, "midday"},
      {"until midnight", at(c, 2027, 3, 10, 0), true, "midnight"},
      {"12am sharp", at(c, 2027, 3, 10, 0), true, "12am"},
  };
  for (const auto& test : cases) {
    auto found = first(test.text);
    // Stops at a phrase without a match, since the lines below dereference the result; the other
    // checks carry on to the next phrase.
    ASSERT_TRUE(found) << test.text;
    EXPECT_EQ(found->date, test.date) << test.text;
    EXPECT_EQ(found->hasTime, test.hasTime) << test.text;
    EXPECT_EQ(found->words, test.words) << test.text;
  }
}

TEST(DateFinder, ADayLongGoneWithoutAYearIsNextYears) {
  const auto c = london();
  // The look-back limit is 92 days. From 20 December, 12 January lies 342 days back and moves to
  // 2028, while 1 October lies 80 days back and stays in 2027.
  const Date december = at(c, 2027, 12, 20, 9);
  auto matches = DateFinder::find("from 12 January, after 1 October", december, c);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].date, at(c, 2028, 1, 12));
  EXPECT_EQ(matches[1].date, at(c, 2027, 10, 1));
}

TEST(DateFinder, NumericDatesFollowTheLocale) {
  const auto c = newYork();
  auto found = first("on 06/05/2027", c);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->date, at(c, 2027, 6, 5));
}

TEST(DateFinder, WhatIsNoDateGivesNothing) {
  // Impossible dates must also swallow their neighbours: "12/03/20270 at 3pm" may not leave 3pm as
  // a match, nor "Friday, 31 February" leave Friday. Others turn on token edges: "14:3" lacks a
  // two-digit minute, the 5 in "1e5 pm" is glued to a word, and "sun" counts as a weekday only
  // when capitalised.
  for (const char* text : {
           "", "nothing here at all", "31 February", "30 February 2027 at 3pm", "12 March 20270",
           "12/03/20270", "12/03/20270 at 3pm", "Friday, 31 February", "version 1.2.3.4", "3/4 of us", "room 101", "25:00", "13pm", "10:75", "a sunny day",
           "the sun is out", "may we?", "marché 12", "ref12 March", "14:3", "1e5 pm", "\xFF\xFE 3"}) {
    EXPECT_EQ(first(text).has_value(), false) << text;
  }
}

TEST(DateFinder, FindsEveryMatchInOrder) {
  auto matches = DateFinder::find("Was 1 March 2027, now 12 March 2027 at 15:00; also Friday.", kNow, london());
  // The second and third matches name the same day and are still reported separately; the last has
  // no time and so gives noon.
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].date, at(london(), 2027, 3, 1));
  EXPECT_EQ(matches[1].date, at(london(), 2027, 3, 12, 15));
  EXPECT_TRUE(matches[1].hasTime);
  EXPECT_EQ(matches[2].date, at(london(), 2027, 3, 12));
}

TEST(DateFinder, LongTextStaysFast) {
  // The filler is full of near misses, such as numbers before ordinary words and a two-part "4/5",
  // so parsing is tried again and again without success.
  std::string text;
  while (text.size() < 1'000'000) text += "Lorem 12 ipsum 3 dolor: sit-amet, 4/5 at; ";
  const auto started = std::chrono::steady_clock::now();
  auto matches = DateFinder::find(text, kNow, london());
  EXPECT_TRUE(matches.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace quillmere
