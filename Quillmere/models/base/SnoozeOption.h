#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/Date.h"
#include "model/RawValue.h"
#include "text/Calendar.h"

namespace quillmere {

// The choices wherever a conversation can be snoozed, each a rule for the
// wake-up time. Raw values "laterToday", "tomorrow", "nextWeek".
enum class SnoozeOption { laterToday, tomorrow, nextWeek };

constexpr std::string_view rawValue(SnoozeOption option) {
  switch (option) {
    case SnoozeOption::laterToday: return "laterToday";
    case SnoozeOption::tomorrow: return "tomorrow";
    case SnoozeOption::nextWeek: return "nextWeek";
  }
  return "laterToday";
}

template <>
struct EnumCases<SnoozeOption> {
  static constexpr std::array all = {SnoozeOption::laterToday, SnoozeOption::tomorrow, SnoozeOption::nextWeek};
};

// "Later today", "Tomorrow morning", "Next week".
std::string_view title(SnoozeOption option);

// The wake-up time for a snooze chosen at `now`: three hours later; 08:00
// tomorrow (eight elapsed hours after tomorrow's start, so a clock change
// early that day shifts it); the first Monday 08:00 strictly after now.
// Never fails.
Date wakeDate(SnoozeOption option, Date now, const Calendar& calendar);

// When to be reminded of an unanswered message; the raw value is the
// number of days, and only 1, 3 and 7 make one.
enum class FollowUpOption { oneDay = 1, threeDays = 3, oneWeek = 7 };

inline constexpr std::array kAllFollowUpOptions = {FollowUpOption::oneDay, FollowUpOption::threeDays,
                                                   FollowUpOption::oneWeek};

constexpr int days(FollowUpOption option) { return static_cast<int>(option); }
std::optional<FollowUpOption> followUpOption(int days);

// 09:00 on the day that lies the option's days after `date` (the time of day
// of `date` plays no part). Never fails.
Date remindAt(FollowUpOption option, Date date, const Calendar& calendar);

}  // namespace quillmere
