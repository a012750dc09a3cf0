#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/Date.h"
#include "text/Calendar.h"

namespace quillmere {

// Finds the days and times a piece of mail names, as a reader would:
//   - relative days: "today", "tonight", "tomorrow", "yesterday";
//   - weekdays, full or abbreviated, with an optional "this" or "next"
//     ("Friday", "next Tue"): the next such day, today included without
//     "next";
//   - a day and a month in either order with an optional year ("12 March",
//     "12th of March 2027", "Mar. 12, 2027");
//   - numeric dates of three parts: "2027-03-12", and "12/03/2027",
//     "12.03.27" in the calendar locale's order of day and month;
//   - times: "3pm", "3:30 p.m.", "15:00", "9h", "9h30", "14 h", "4 o'clock",
//     "noon", "midday", "midnight".
// A time beside a date (joined by blanks, a comma, a dash, "at", "@", "on",
// "by", "from" or "around") belongs to it; a time alone falls on the day of
// `now`. A day without a year is taken in the current year, or in the next
// one when this year's lies more than three months back. A day that does not exist ("31 February")
// or a year that is not four digits (or two, in numeric dates) makes no
// match. Words are English only; the text is read as UTF-8 and never fails.
// Pure; any thread.
struct DateFinder {
  struct Match {
    // The moment named; a day without a time gives noon of that day.
    Date date;
    bool hasTime = false;
    // Where the words that named it stand, in bytes of the text.
    size_t offset = 0;
    size_t length = 0;

    bool operator==(const Match&) const = default;
  };

  // Every match, in the order of the text.
  static std::vector<Match> find(std::string_view text, Date now, const Calendar& calendar);
};

}  // namespace quillmere
