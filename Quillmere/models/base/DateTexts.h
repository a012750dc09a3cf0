#pragma once

#include <memory>
#include <string>

#include "model/Date.h"
#include "text/Calendar.h"

namespace quillmere {

// The short date texts views show, in the calendar's locale and time zone.
// Formatters are built once per thread and calendar (building one loads
// locale data) and kept; a locale or zone change while running is not
// picked up by formatters already built. Any thread.

// Message headers and confirmations: "Today at 14:05", "Yesterday at 09:30",
// else the medium date with the short time.
std::string formatTimestamp(Date date, Date now, const Calendar& calendar);

// The compact date of list rows: the time on now's day; the short weekday
// while fewer than six whole days have passed; else day and month, with
// the year when it is not now's.
std::string formatRowDate(Date date, Date now, const Calendar& calendar);

// The title of the date section a conversation falls in: "Today",
// "Yesterday", the full weekday two to six calendar days back, "Earlier this
// month", the month, or month and year.
std::string dateSectionTitle(Date date, Date now, const Calendar& calendar);

// The date of conversation rows: the time alone today and yesterday, else
// formatRowDate.
std::string formatListDate(Date date, Date now, const Calendar& calendar);

// dateSectionTitle for many dates against one `now`: the title of each day
// met is made once. Returned references stay valid while the object lives.
// One thread at a time.
class DateSections {
 public:
  DateSections(Date now, const Calendar& calendar);
  ~DateSections();
  const std::string& title(Date date);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Day and abbreviated month, never a year ("Mar 4", "4 Mar").
std::string formatDayMonth(Date date, const Calendar& calendar);

// The wide month and the year in the locale's default digits ("March 2026").
std::string formatMonthYear(Date date, const Calendar& calendar);

// The calendar days from the start of `from`'s day to the start of `to`'s
// (negative when `to` falls on an earlier day).
std::int64_t calendarDaysBetween(Date from, Date to, const Calendar& calendar);

// The hour of the day (0...23) on the calendar's clock: the latest whole hour
// that is not after `date`, so a repeated or skipped hour counts as it falls.
int hourOfDay(Date date, const Calendar& calendar);

// The short time ("14:05" or "2:05 PM") and the medium date with the short
// time, for views that format times directly.
std::string formatTime(Date date, const Calendar& calendar);
std::string formatDateTime(Date date, const Calendar& calendar);

// The user's calendar (Calendar::current()), built again only when the
// TZ or locale variables change. Any thread.
const Calendar& userCalendar();

}  // namespace quillmere
