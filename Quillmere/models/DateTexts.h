#pragma once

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

// The short time ("14:05" or "2:05 PM") and the medium date with the short
// time, for views that format times directly.
std::string formatTime(Date date, const Calendar& calendar);
std::string formatDateTime(Date date, const Calendar& calendar);

// The user's calendar (Calendar::current()), built again only when the
// TZ or locale variables change. Any thread.
const Calendar& userCalendar();

}  // namespace quillmere
