/*
 * Converts between the date texts of IMAP and mail headers and Date values. Both parsers reduce
 * their text to calendar fields and a zone offset in minutes, then hand them to makeDate, which
 * checks the ranges and counts the seconds since 1970 in UTC. Months are numbered from 0 until
 * makeDate adds 1 for daysFromCivil. Text that cannot be read gives nullopt. Formatting goes the
 * other way and writes the time in UTC.
 */
#include "net/imap/MailDate.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/ASCII.h"
#include "base/WholeNumber.h"
#include "net/imap/Syntax.h"

namespace quillmere::imap {
namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Compares only the first three letters, so "December" gives 11 just as "Dec" does. No match gives
// -1, which makeDate refuses.
int monthIndex(std::string_view name) {
  if (name.size() < 3) return -1;
  for (int i = 0; i < 12; ++i) {
    if (equalsIgnoringASCIICase(name.substr(0, 3), kMonths[i])) return i;
  }
  return -1;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, which puts a leap day last in its
  // year and keeps it out of the month arithmetic.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of a year that starts in March: 1 March gives 0 and 1 April gives (153 * 1 + 2) / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 moves day 0 from 1 March of year 0 to 1970-01-01.
  // That date itself has era 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Takes month from 0 to 11, so the -1 of monthIndex is refused here. Second 60 is let through for
// leap seconds and counts as the first second of the next minute.
std::optional<Date> makeDate(int year, int month, int day, int hour, int minute, int second, int offsetMinutes) {
  if (month < 0 || month > 11 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 60 || year < 1 || year > 9999)
    return std::nullopt;
  int64_t days = daysFromCivil(year, static_cast<unsigned>(month + 1), static_cast<unsigned>(day));
  // A zone ahead of UTC has a positive offset, so the offset is subtracted: 02:44:25 with -420
  // minutes gains 25200 seconds and becomes 09:44:25 UTC.
  double seconds = static_cast<double>(days) * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
  return Date::fromUnix(seconds);
}

// Splits into words at white space and commas; comments in parentheses are
// dropped.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  // Nesting depth, as comments may contain comments. An unclosed one drops the rest of the text.
  int comment = 0;
  for (char c : text) {
    if (c == '(') { ++comment; continue; }
    if (c == ')' && comment > 0) { --comment; continue; }
    if (comment > 0) continue;
    if (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n') {
      if (!current.empty()) out.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // collected.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The value of a short run of digits already checked by allDigits.
int digitsValue(std::string_view digits) { return static_cast<int>(*decimalDigits(digits)); }

// The zone must not be empty, as its first character is read unchecked; words() yields no empty
// word.
std::optional<int> zoneOffset(std::string_view zone) {
  if ((zone[0] == '+' || zone[0] == '-') && zone.size() == 5 && allDigits(zone.substr(1))) {
    int value = digitsValue(zone.substr(1));
    // The digits are hhmm, not a count of minutes: "-0730" gives 730, then 7 * 60 + 30 = 450,
    // returned as -450.
    int minutes = (value / 100) * 60 + value % 100;
    return zone[0] == '-' ? -minutes : minutes;
  }
  std::string name = asciiUppercased(zone);
  struct Named { const char* name; int hours; };
  static constexpr Named kNamed[] = {{"UT", 0}, {"UTC", 0}, {"GMT", 0}, {"Z", 0}, {"EST", -5}, {"EDT", -4},
                                     {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
  for (const auto& named : kNamed) {
    if (name == named.name) return named.hours * 60;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Date> parseInternalDate(std::string_view text) {
  // dd-Mon-yyyy hh:mm:ss +zzzz
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int day = 0, year = 0, hour = 0, minute = 0, second = 0, zone = 0;
  // %3c stores three characters and no terminator; the zeroed fourth byte ends the string for
  // monthIndex.
  char month[4] = {};
  char sign = '+';
  std::string copy(text);
  if (std::sscanf(copy.c_str(), "%2d-%3c-%4d %2d:%2d:%2d %c%4d", &day, month, &year, &hour, &minute, &second, &sign,
                  &zone) != 8)
    return std::nullopt;
  if (sign != '+' && sign != '-') return std::nullopt;
  int offset = (zone / 100) * 60 + zone % 100;
  return makeDate(year, monthIndex(month), day, hour, minute, second, sign == '-' ? -offset : offset);
}

std::string formatInternalDate(Date date) {
  // The cast drops fractions of a second. The zone a date was once read with is not kept, so the
  // output ends in +0000.
  time_t seconds = static_cast<time_t>(date.secondsSince1970);
  struct tm utc {};
  gmtime_r(&seconds, &utc);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%02d-%s-%04d %02d:%02d:%02d +0000", utc.tm_mday, kMonths[utc.tm_mon],
                utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return buffer;
}

std::optional<Date> parseMessageDate(std::string_view text) {
  auto parts = words(text);
  size_t i = 0;
  if (i < parts.size() && !allDigits(parts[i])) ++i;  // day of week
  // Day, month and year must all be there; this check keeps the indexing of the next three words
  // in range.
  if (i + 3 > parts.size()) return std::nullopt;
  int day = -1, month = -1;
  // "13 Dec 2026" or, from some senders, "Dec 13 2026".
  if (allDigits(parts[i]) && monthIndex(parts[i + 1]) >= 0) {
    day = digitsValue(std::string_view(parts[i]).substr(0, 2));
    month = monthIndex(parts[i + 1]);
  } else if (monthIndex(parts[i]) >= 0 && allDigits(parts[i + 1])) {
    month = monthIndex(parts[i]);
    day = digitsValue(std::string_view(parts[i + 1]).substr(0, 2));
  } else {
    return std::nullopt;
  }
  if (!allDigits(parts[i + 2]) || parts[i + 2].size() > 4) return std::nullopt;
  int year = digitsValue(parts[i + 2]);
  // Short years: 49 becomes 2049, 50 becomes 1950, and the three-digit 126 becomes 2026.
  if (parts[i + 2].size() <= 2) year += year < 50 ? 2000 : 1900;
  else if (parts[i + 2].size() == 3) year += 1900;
  i += 3;
  int hour = 0, minute = 0, second = 0;
  if (i < parts.size() && parts[i].find(':') != std::string::npos) {
    int fields = std::sscanf(parts[i].c_str(), "%2d:%2d:%2d", &hour, &minute, &second);
    // Hour and minute are required, while missing seconds count as 0.
    if (fields < 2) return std::nullopt;
    if (fields == 2) second = 0;
    ++i;
  }
  int offset = 0;
  // A missing zone, or one zoneOffset does not know, leaves the offset at 0, so the time is taken
  // as UTC instead of the date being lost.
  if (i < parts.size()) {
    if (auto zone = zoneOffset(parts[i])) offset = *zone;
  }
  return makeDate(year, month, day, hour, minute, second, offset);
}

}  // namespace quillmere::imap
