#pragma once

#include <string>
#include <vector>

#include "model/Date.h"
#include "text/Calendar.h"

namespace quillmere::TodayTexts {

// What the Today screen writes, decided from the brief's counts and the
// clock. Pure; any thread (the date texts keep per-thread formatters).

// The one sentence over the mail that needs the user, from the counts of
// unread conversations from people and of unread updates. Numbers are
// plain decimal integers.
std::string briefSentence(int needsYouCount, int updatesCount);

// The day as the screen's first line: full weekday, day and full month in
// the order of the calendar's locale, upper-cased by that locale.
std::string dateLine(Date now, const Calendar& calendar);

// "Snoozed mail comes back " and the wake time as message headers write it
// ("Today at 14:05", keeping its capital), then ".".
std::string snoozeLine(Date wake, Date now, const Calendar& calendar);

// The tooltips of the two buttons, naming their menu keys.
std::string startTriageHelp();
std::string askHelp();

// One key hint under the sections.
struct Hint {
  std::vector<std::string> keys;
  std::string label;
  bool operator==(const Hint&) const = default;
};
const std::vector<Hint>& hints();

}  // namespace quillmere::TodayTexts
