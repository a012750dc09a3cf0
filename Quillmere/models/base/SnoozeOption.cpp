/*
 * Turns the snooze and follow-up choices into points in time through the calendar, so days and
 * weekdays follow the user's zone. Where the calendar gives no date, each step falls back to a
 * plainer one, which is why both functions can return a Date without an optional.
 */
#include "models/base/SnoozeOption.h"

namespace quillmere {

namespace {
constexpr double kLaterTodaySeconds = 10800;
constexpr double kWeekSeconds = 604800;
constexpr int kMorningHour = 8;
constexpr int kReminderHour = 9;
}  // namespace

std::string_view title(SnoozeOption option) {
  switch (option) {
    case SnoozeOption::laterToday: return "Later today";
    case SnoozeOption::tomorrow: return "Tomorrow morning";
    case SnoozeOption::nextWeek: return "Next week";
  }
  return "Later today";
}

Date wakeDate(SnoozeOption option, Date now, const Calendar& calendar) {
  switch (option) {
    case SnoozeOption::laterToday:
      return now.adding(kLaterTodaySeconds);
    case SnoozeOption::tomorrow: {
      Date tomorrow = calendar.adding(Calendar::Unit::day, 1, calendar.startOfDay(now)).value_or(now);
      return calendar.adding(Calendar::Unit::hour, kMorningHour, tomorrow).value_or(tomorrow);
    }
    case SnoozeOption::nextWeek:
      return calendar.nextDate(now, kMorningHour, Calendar::kMonday).value_or(now.adding(kWeekSeconds));
  }
  return now;
}

std::optional<FollowUpOption> followUpOption(int days) {
  // The parameter hides the function of the same name, hence the qualified call.
  for (auto option : kAllFollowUpOptions)
    if (quillmere::days(option) == days) return option;
  return std::nullopt;
}

Date remindAt(FollowUpOption option, Date date, const Calendar& calendar) {
  // The hour is set on the clock rather than added, so a clock change that morning still gives
  // 09:00.
  Date day = calendar.adding(Calendar::Unit::day, days(option), date).value_or(date);
  return calendar.settingHour(kReminderHour, day).value_or(day);
}

}  // namespace quillmere
