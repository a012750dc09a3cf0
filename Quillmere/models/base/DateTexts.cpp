/*
 * Reduces each date to a day or minute number on the zone's wall clock, then picks a text from the
 * distance between such numbers. The format functions fetch the calling thread's Texts for the
 * calendar, which converts, formats and keeps the result under that number. Since this state
 * belongs to one thread, no lock is taken. DateSections adds its own store of titles and of the
 * zone offset, and falls back on dateSectionTitle for a day it has not met.
 */
#include "models/base/DateTexts.h"

#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <unicode/tztrans.h>
#include <unicode/timezone.h>

#include <vector>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>

#include "text/DateFormatter.h"

namespace quillmere {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Counted separately for each format of each Texts.
constexpr size_t kMaximumCachedTexts = 4096;

enum class Format { time, dateTime, shortWeekday, fullWeekday, dayMonth, dayMonthYear, month, monthYear, wideMonthYear };
// Sizes the arrays indexed by Format, so it must name the last enumerator; a format added after it
// would index past their end.
constexpr size_t kFormatCount = static_cast<size_t>(Format::wideMonthYear) + 1;

DateFormatter makeFormatter(Format format, const Calendar& calendar) {
  using Style = DateFormatter::Style;
  switch (format) {
    case Format::time: return DateFormatter(calendar, Style::none, Style::shortStyle);
    case Format::dateTime: return DateFormatter(calendar, Style::medium, Style::shortStyle);
    case Format::shortWeekday: return DateFormatter(calendar, "EEE");
    case Format::fullWeekday: return DateFormatter(calendar, "EEEE");
    case Format::dayMonth: return DateFormatter(calendar, "MMMd");
    case Format::dayMonthYear: return DateFormatter(calendar, "yyyyMMMd");
    case Format::month: return DateFormatter(calendar, "MMMM");
    case Format::monthYear: return DateFormatter(calendar, "yyyyMMMM");
    case Format::wideMonthYear: return DateFormatter(calendar, "yMMMM");
  }
  return DateFormatter(calendar, Style::medium, Style::shortStyle);
}

// A year and month of the proleptic Gregorian calendar from a day count
// since 1970-01-01 (Howard Hinnant's civil_from_days).
std::pair<std::int64_t, int> yearMonth(std::int64_t days) {
  // Day 0 becomes 1 March of year 0, which puts the leap day last in its year. 1970-01-01 gives
  // era 4, year 369 of the era and day 306 of the year, hence January 1970.
  days += 719468;
  // Division truncates toward zero, so negative days are lowered first: -1 belongs to era -1, not
  // 0.
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  // Months count from March here: 10 and 11 are January and February, which belong to the next
  // civil year, hence the 1 added below.
  int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month};
}

// Everything one thread needs for one calendar: its zone, its formatters
// (DateFormatter is for one thread at a time) and the texts made so far,
// since rows repeat the same days and minutes.
class Texts {
 public:
  // getTimeZone refers into the ICU calendar, so the zone is cloned to be owned here.
  explicit Texts(const Calendar& calendar)
      : calendar_(calendar), zone_(calendar.makeICUCalendar()->getTimeZone().clone()) {}

  // Whatever else in a calendar comes to affect a text must be compared here too, or two calendars
  // would share texts.
  bool isFor(const Calendar& calendar) const {
    return calendar.timeZoneID() == calendar_.timeZoneID() && calendar.localeID() == calendar_.localeID() &&
           calendar.firstWeekday() == calendar_.firstWeekday();
  }

  // Seconds since 1970 as the wall clock of the zone shows them.
  std::int64_t wallClock(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, daylight = 0;
    // Floored, so half a second before 1970 counts as second -1. The false below says the time is
    // UTC; a failed lookup leaves the offset at 0.
    double milliseconds = std::floor(date.secondsSince1970) * 1000.0;
    zone_->getOffset(milliseconds, false, raw, daylight, status);
    return static_cast<std::int64_t>(std::floor(date.secondsSince1970)) + (U_FAILURE(status) ? 0 : (raw + daylight) / 1000);
  }
  std::int64_t day(Date date) const { return floorDiv(wallClock(date), kSecondsPerDay); }

  // The text of `date` in `format`; `bucket` identifies what the text
  // depends on (its day, or its minute).
  const std::string& text(Format format, Date date, std::int64_t bucket) {
    auto& cache = cached_[static_cast<size_t>(format)];
    auto found = cache.find(bucket);
    if (found != cache.end()) return found->second;
    // This ends the life of references returned earlier for the format; the callers copy each text
    // before asking again.
    if (cache.size() >= kMaximumCachedTexts) cache.clear();
    return cache.emplace(bucket, formatter(format).string(date)).first->second;
  }

  // Rounds down where plain division rounds toward zero: -1 over 86400 gives -1, so the last
  // second of 1969 falls on day -1.
  static std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

 private:
  DateFormatter& formatter(Format format) {
    auto& slot = formatters_[static_cast<size_t>(format)];
    if (!slot) slot.emplace(makeFormatter(format, calendar_));
    return *slot;
  }

  Calendar calendar_;
  std::unique_ptr<icu::TimeZone> zone_;
  std::optional<DateFormatter> formatters_[kFormatCount];
  std::unordered_map<std::int64_t, std::string> cached_[kFormatCount];
};

Texts& textsFor(const Calendar& calendar) {
  // Held by pointer, so a Texts& handed out stays valid when the vector grows. Entries stay until
  // the thread ends.
  thread_local std::vector<std::unique_ptr<Texts>> all;
  for (auto& texts : all)
    if (texts->isFor(calendar)) return *texts;
  all.push_back(std::make_unique<Texts>(calendar));
  return *all.back();
}

std::int64_t minute(Texts& texts, Date date) { return Texts::floorDiv(texts.wallClock(date), 60); }

}  // namespace

std::string formatTime(Date date, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  return texts.text(Format::time, date, minute(texts, date));
}

std::string formatDateTime(Date date, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  return texts.text(Format::dateTime, date, minute(texts, date));
}

std::string formatDayMonth(Date date, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  return texts.text(Format::dayMonth, date, texts.day(date));
}

// Keyed by day though the text changes with the month, so days of one month keep equal texts under
// separate keys.
std::string formatMonthYear(Date date, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  return texts.text(Format::wideMonthYear, date, texts.day(date));
}

// Compares day numbers, not elapsed time: 23:30 to 00:10 is one day, and so is a day of 23 hours.
std::int64_t calendarDaysBetween(Date from, Date to, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  return texts.day(to) - texts.day(from);
}

int hourOfDay(Date date, const Calendar& calendar) {
  // Tries the latest hour first: 14:05 rejects 23 down to 15 and stops at 14. An hour without a
  // start is passed over.
  for (int hour = 23; hour > 0; --hour) {
    auto start = calendar.settingHour(hour, date);
    if (start && start->secondsSince1970 <= date.secondsSince1970) return hour;
  }
  return 0;
}

std::string formatTimestamp(Date date, Date now, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  std::int64_t days = texts.day(now) - texts.day(date);
  if (days == 0) return "Today at " + texts.text(Format::time, date, minute(texts, date));
  if (days == 1) return "Yesterday at " + texts.text(Format::time, date, minute(texts, date));
  // Later days, where `days` is negative, end here as well as those two or more back.
  return texts.text(Format::dateTime, date, minute(texts, date));
}

std::string formatRowDate(Date date, Date now, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  // Wall clock seconds keep a clock change out of the day count: 08:00 to 08:00 six dates later is
  // exactly six days, even if an hour was skipped between.
  std::int64_t wallDate = texts.wallClock(date), wallNow = texts.wallClock(now);
  std::int64_t day = Texts::floorDiv(wallDate, kSecondsPerDay), today = Texts::floorDiv(wallNow, kSecondsPerDay);
  if (day == today) return texts.text(Format::time, date, Texts::floorDiv(wallDate, 60));
  // Whole days elapsed, as the wall clock counts them.
  if (date < now && (wallNow - wallDate) / kSecondsPerDay < 6) return texts.text(Format::shortWeekday, date, day);
  // Reached by dates six or more whole days back and by those on later days.
  if (yearMonth(day).first == yearMonth(today).first) return texts.text(Format::dayMonth, date, day);
  return texts.text(Format::dayMonthYear, date, day);
}

std::string dateSectionTitle(Date date, Date now, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  std::int64_t day = texts.day(date), today = texts.day(now);
  std::int64_t days = today - day;
  if (days == 0) return "Today";
  if (days == 1) return "Yesterday";
  // Tested before month and year, so 29 December seen from 2 January is still a weekday.
  if (days >= 2 && days <= 6) return texts.text(Format::fullWeekday, date, day);
  auto [year, month] = yearMonth(day);
  auto [thisYear, thisMonth] = yearMonth(today);
  // Days after now in the same month get this title too.
  if (year == thisYear && month == thisMonth) return "Earlier this month";
  if (year == thisYear) return texts.text(Format::month, date, day);
  return texts.text(Format::monthYear, date, day);
}

std::string formatListDate(Date date, Date now, const Calendar& calendar) {
  Texts& texts = textsFor(calendar);
  std::int64_t days = texts.day(now) - texts.day(date);
  // Yesterday is caught here because formatRowDate would show its weekday.
  if (days == 0 || days == 1) return texts.text(Format::time, date, minute(texts, date));
  return formatRowDate(date, now, calendar);
}

// Days are counted from the zone's offset, which holds between two of its
// transitions: one offset lookup per stretch between clock changes instead
// of one per date.
struct DateSections::State {
  Date now;
  Calendar calendar;
  std::unique_ptr<icu::TimeZone> zone;
  // Starts as an empty range, so the first day() looks the offset up.
  double from = 0, until = -1;  // milliseconds: where `offset` holds
  std::int64_t offset = 0;      // seconds
  std::int64_t lastDay = 0;
  // Points into `titles`, whose elements keep their address when the map grows; none is erased,
  // which also keeps returned references valid. Null until the first title, when lastDay means
  // nothing yet.
  const std::string* last = nullptr;
  std::unordered_map<std::int64_t, std::string> titles;

  std::int64_t day(Date date) {
    const double seconds = std::floor(date.secondsSince1970);
    const double milliseconds = seconds * 1000.0;
    if (!(milliseconds >= from && milliseconds < until)) findOffset(milliseconds);
    return Texts::floorDiv(static_cast<std::int64_t>(seconds) + offset, kSecondsPerDay);
  }

  void findOffset(double milliseconds) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, daylight = 0;
    zone->getOffset(milliseconds, false, raw, daylight, status);
    offset = U_FAILURE(status) ? 0 : (raw + daylight) / 1000;
    from = until = milliseconds;
    until = milliseconds + 1;  // this instant alone, unless the transitions say more
    // Only BasicTimeZone can list transitions; for other zones the range stays at one instant and
    // the next different second is looked up afresh.
    auto* basic = dynamic_cast<icu::BasicTimeZone*>(zone.get());
    if (!basic) return;
    icu::TimeZoneTransition transition;
    // A transition at this very instant starts the stretch (inclusive), and the next must lie
    // strictly later, which matches the half-open test in day(). Without one, that side is
    // unbounded.
    from = basic->getPreviousTransition(milliseconds, true, transition) ? transition.getTime() : -HUGE_VAL;
    until = basic->getNextTransition(milliseconds, false, transition) ? transition.getTime() : HUGE_VAL;
  }
};

// Fills State's first three members by position, so their order there matters.
DateSections::DateSections(Date now, const Calendar& calendar)
    : state_(new State{now, calendar, std::unique_ptr<icu::TimeZone>(calendar.makeICUCalendar()->getTimeZone().clone())}) {}

// Defined here because unique_ptr needs the complete State to delete it.
DateSections::~DateSections() = default;

const std::string& DateSections::title(Date date) {
  State& state = *state_;
  const std::int64_t day = state.day(date);
  if (state.last && day == state.lastDay) return *state.last;
  auto found = state.titles.find(day);
  // Any date of the day will do, since dateSectionTitle depends on nothing finer than the day.
  if (found == state.titles.end()) found = state.titles.emplace(day, dateSectionTitle(date, state.now, state.calendar)).first;
  state.lastDay = day;
  state.last = &found->second;
  return found->second;
}

const Calendar& userCalendar() {
  auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  // The reference returned is to this thread's calendar: a later call may replace its contents,
  // and it ends with the thread.
  thread_local std::optional<Calendar> calendar;
  thread_local std::string environment;
  // An unset variable and an empty one read the same.
  std::string now = variable("TZ") + "|" + variable("LC_ALL") + "|" + variable("LC_TIME") + "|" + variable("LANG");
  if (!calendar || now != environment) {
    calendar = Calendar::current();
    environment = now;
  }
  return *calendar;
}

}  // namespace quillmere
