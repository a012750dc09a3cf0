#include "text/DateFinder.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "base/ASCII.h"

namespace quillmere {
namespace {

// ---- Tokens ----
// Words are runs of letters, apostrophes and any non-ASCII bytes (so that
// "marché" is one word, never "march" and a rest); numbers are runs of ASCII
// digits; every other visible ASCII character is a token of its own. Blanks
// only separate. Offsets are bytes of the text.

enum class Kind { word, number, mark };

struct Token {
  Kind kind;
  std::string text;  // words in ASCII lower case
  size_t begin;
  size_t end;
  bool capitalised = false;  // a word whose first letter is upper case
};

bool isWordByte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'' || c >= 0x80; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t start = i;
    if (isBlank(c)) {
      ++i;
      continue;
    }
    if (isDigit(c)) {
      while (i < text.size() && isDigit(static_cast<unsigned char>(text[i]))) ++i;
      tokens.push_back({Kind::number, std::string(text.substr(start, i - start)), start, i});
    } else if (isWordByte(c)) {
      while (i < text.size() && isWordByte(static_cast<unsigned char>(text[i]))) ++i;
      tokens.push_back({Kind::word, asciiLowercased(text.substr(start, i - start)), start, i, c >= 'A' && c <= 'Z'});
    } else {
      ++i;
      tokens.push_back({Kind::mark, std::string(1, static_cast<char>(c)), start, i});
    }
  }
  return tokens;
}

// ---- Words ----

constexpr std::array<std::string_view, 12> kMonths = {"january", "february", "march",     "april",   "may",      "june",
                                                      "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<std::string_view, 7> kWeekdays = {"sunday",   "monday", "tuesday", "wednesday",
                                                       "thursday", "friday", "saturday"};

// 1...12, or absent. Abbreviations of three letters (and "sept") count.
std::optional<int> monthNumber(const std::string& word) {
  for (size_t m = 0; m < kMonths.size(); ++m) {
    if (word == kMonths[m] || word == kMonths[m].substr(0, 3)) return static_cast<int>(m) + 1;
  }
  if (word == "sept") return 9;
  return std::nullopt;
}

// 1 = Sunday ... 7, or absent. Abbreviations ("fri", "tues", "thurs") only
// when capitalised: "sun" and "wed" are words of their own.
std::optional<int> weekdayNumber(const Token& token) {
  for (size_t d = 0; d < kWeekdays.size(); ++d) {
    const auto& name = kWeekdays[d];
    if (token.text == name) return static_cast<int>(d) + 1;
    if (token.capitalised && token.text.size() >= 3 && token.text.size() < name.size() &&
        name.substr(0, token.text.size()) == token.text)
      return static_cast<int>(d) + 1;
  }
  return std::nullopt;
}

// A number of at most `digits` digits, or absent.
std::optional<int> smallNumber(const Token& token, size_t digits) {
  if (token.kind != Kind::number || token.text.size() > digits) return std::nullopt;
  return std::stoi(token.text);
}

// Whether the locale writes the month before the day in numeric dates.
bool monthFirst(const std::string& localeID) {
  static std::mutex lock;
  static std::map<std::string, bool> known;  // guarded by lock
  std::lock_guard guard(lock);
  if (auto found = known.find(localeID); found != known.end()) return found->second;
  bool first = false;
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icu::Locale(localeID.c_str())));
  if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) {
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    const auto month = pattern.indexOf(u'M');
    const auto day = pattern.indexOf(u'd');
    first = month >= 0 && day >= 0 && month < day;
  }
  known.emplace(localeID, first);
  return first;
}

struct Day {
  int year;
  int month;  // 1...12
  int day;
};

struct Time {
  int hour;
  int minute;
};

// ---- The parser ----

class Finder {
 public:
  Finder(std::string_view text, Date now, const Calendar& calendar)
      : tokens_(tokenize(text)),
        now_(now),
        calendar_(calendar.makeICUCalendar()),
        monthFirst_(monthFirst(calendar.localeID())) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(now.secondsSince1970 * 1000.0, status);
    today_ = {calendar_->get(UCAL_YEAR, status), calendar_->get(UCAL_MONTH, status) + 1,
              calendar_->get(UCAL_DATE, status)};
    weekday_ = calendar_->get(UCAL_DAY_OF_WEEK, status);
  }

  std::vector<DateFinder::Match> run() {
    std::vector<DateFinder::Match> matches;
    size_t i = 0;
    while (i < tokens_.size()) {
      std::optional<Day> day;
      std::optional<Time> clock;
      size_t end = i;
      if (auto found = date(i)) {
        day = found->first;
        end = found->second;
        if (auto joined = time(connectors(end))) {
          clock = joined->first;
          end = joined->second;
        }
      } else if (auto found = time(i)) {
        clock = found->first;
        end = found->second;
        if (auto joined = date(connectors(end))) {
          day = joined->first;
          end = joined->second;
        }
      }
      if (end == i) {
        ++i;
        continue;
      }
      if (auto moment = resolve(day.value_or(today_), clock)) {
        matches.push_back({*moment, clock.has_value(), tokens_[i].begin, tokens_[end - 1].end - tokens_[i].begin});
      }
      i = end;
    }
    return matches;
  }

 private:
  template <class T>
  using Parsed = std::optional<std::pair<T, size_t>>;  // the value and the index after it

  const Token* at(size_t i) const { return i < tokens_.size() ? &tokens_[i] : nullptr; }
  bool isWord(size_t i, std::string_view word) const { return at(i) && at(i)->kind == Kind::word && at(i)->text == word; }
  bool isMark(size_t i, char mark) const { return at(i) && at(i)->kind == Kind::mark && at(i)->text[0] == mark; }
  // Token i follows token i - 1 with nothing between them.
  bool glued(size_t i) const { return i > 0 && at(i) && tokens_[i - 1].end == tokens_[i].begin; }
  // A number that is the tail of a longer word or number ("a12", "1.5").
  bool continuesSomething(size_t i) const {
    return glued(i) && (tokens_[i - 1].kind == Kind::word ||
                        (tokens_[i - 1].kind == Kind::mark && i >= 2 && glued(i - 1) &&
                         tokens_[i - 2].kind == Kind::number && tokens_[i - 1].text != ","));
  }

  // Skips what may stand between a date and its time.
  size_t connectors(size_t i) const {
    for (int n = 0; n < 2 && at(i); ++n) {
      const auto& t = *at(i);
      const bool joins = (t.kind == Kind::mark && (t.text == "," || t.text == "-" || t.text == "@")) ||
                         (t.kind == Kind::word && (t.text == "at" || t.text == "on" || t.text == "by" ||
                                                   t.text == "from" || t.text == "around" ||
                                                   t.text == "\xE2\x80\x93" || t.text == "\xE2\x80\x94"));
      if (!joins) break;
      ++i;
    }
    return i;
  }

  // ---- Dates ----

  Parsed<Day> date(size_t i) const {
    if (auto found = relativeDay(i)) return found;
    if (auto found = weekday(i)) return found;
    if (auto found = dayThenMonth(i)) return found;
    if (auto found = monthThenDay(i)) return found;
    return numeric(i);
  }

  Parsed<Day> relativeDay(size_t i) const {
    static const std::map<std::string, int> kOffsets = {
        {"yesterday", -1}, {"today", 0}, {"tonight", 0}, {"tomorrow", 1}};
    if (!at(i) || at(i)->kind != Kind::word) return std::nullopt;
    auto found = kOffsets.find(at(i)->text);
    if (found == kOffsets.end()) return std::nullopt;
    return std::pair{shifted(found->second), i + 1};
  }

  // [this | next] weekday ["."] [","]; a full date after it wins.
  Parsed<Day> weekday(size_t i) const {
    size_t j = i;
    bool next = false;
    if (isWord(j, "this") || isWord(j, "next")) {
      next = isWord(j, "next");
      ++j;
    }
    const Token* token = at(j);
    if (!token || token->kind != Kind::word) return std::nullopt;
    auto number = weekdayNumber(*token);
    if (!number) return std::nullopt;
    ++j;
    if (isMark(j, '.') && glued(j)) ++j;
    size_t afterComma = isMark(j, ',') ? j + 1 : j;
    if (auto exact = dayThenMonth(afterComma)) return exact;
    if (auto exact = monthThenDay(afterComma)) return exact;
    if (auto exact = numeric(afterComma)) return exact;
    int ahead = (*number - weekday_ + 7) % 7;
    if (ahead == 0 && next) ahead = 7;
    return std::pair{shifted(ahead), j};
  }

  // "12 March", "12th of March 2027"
  Parsed<Day> dayThenMonth(size_t i) const {
    if (!at(i) || continuesSomething(i)) return std::nullopt;
    auto day = smallNumber(*at(i), 2);
    if (!day) return std::nullopt;
    size_t j = i + 1;
    if (at(j) && glued(j) && at(j)->kind == Kind::word &&
        (at(j)->text == "st" || at(j)->text == "nd" || at(j)->text == "rd" || at(j)->text == "th"))
      ++j;
    if (isWord(j, "of")) ++j;
    if (!at(j) || at(j)->kind != Kind::word) return std::nullopt;
    auto month = monthNumber(at(j)->text);
    if (!month) return std::nullopt;
    ++j;
    if (isMark(j, '.') && glued(j)) ++j;
    return withYear(*day, *month, j);
  }

  // "March 12", "Mar. 12th, 2027"
  Parsed<Day> monthThenDay(size_t i) const {
    if (!at(i) || at(i)->kind != Kind::word) return std::nullopt;
    auto month = monthNumber(at(i)->text);
    if (!month) return std::nullopt;
    size_t j = i + 1;
    if (isMark(j, '.') && glued(j)) ++j;
    if (!at(j)) return std::nullopt;
    auto day = smallNumber(*at(j), 2);
    if (!day || isMark(j + 1, ':')) return std::nullopt;
    ++j;
    if (at(j) && glued(j) && at(j)->kind == Kind::word &&
        (at(j)->text == "st" || at(j)->text == "nd" || at(j)->text == "rd" || at(j)->text == "th"))
      ++j;
    return withYear(*day, *month, j);
  }

  // The optional year after a day and a month: [","] four digits. A number
  // that reads as a time is left to the time; any other number there that is
  // not a four-digit year spoils the date.
  Parsed<Day> withYear(int day, int month, size_t j) const {
    size_t k = isMark(j, ',') ? j + 1 : j;
    if (at(k) && at(k)->kind == Kind::number) {
      if (at(k)->text.size() == 4 && !isMark(k + 1, ':')) return checked({std::stoi(at(k)->text), month, day}, k + 1);
      if (at(k)->text.size() > 4 && !time(k)) return std::pair{kNoDay, k + 1};
    }
    return checked(yearless(month, day), j);
  }

  // Three numbers joined by one kind of mark: "2027-03-12", "12/03/2027".
  Parsed<Day> numeric(size_t i) const {
    if (!at(i) || at(i)->kind != Kind::number || continuesSomething(i)) return std::nullopt;
    if (!(isMark(i + 1, '/') || isMark(i + 1, '.') || isMark(i + 1, '-'))) return std::nullopt;
    const char mark = at(i + 1)->text[0];
    for (size_t k = i + 1; k <= i + 4; ++k) {
      if (!glued(k)) return std::nullopt;
    }
    if (!isMark(i + 3, mark) || at(i + 2)->kind != Kind::number || at(i + 4)->kind != Kind::number)
      return std::nullopt;
    // "1.2.3.4" is no date.
    if (isMark(i + 5, mark) && glued(i + 5) && at(i + 6) && at(i + 6)->kind == Kind::number && glued(i + 6))
      return std::nullopt;
    const auto& a = at(i)->text;
    const auto& b = at(i + 2)->text;
    const auto& c = at(i + 4)->text;
    if (b.size() > 2) return std::nullopt;
    if (a.size() == 4) {
      if (c.size() > 2) return std::nullopt;
      return checked({std::stoi(a), std::stoi(b), std::stoi(c)}, i + 5);
    }
    if (c.size() > 4) return std::pair{kNoDay, i + 5};
    if (a.size() > 2 || (c.size() != 4 && c.size() != 2)) return std::nullopt;
    int year = std::stoi(c);
    if (c.size() == 2) year += 2000;
    const int first = std::stoi(a);
    const int second = std::stoi(b);
    return monthFirst_ ? checked({year, first, second}, i + 5) : checked({year, second, first}, i + 5);
  }

  // ---- Times ----

  Parsed<Time> time(size_t i) const {
    if (!at(i)) return std::nullopt;
    if (isWord(i, "noon") || isWord(i, "midday")) return std::pair{Time{12, 0}, i + 1};
    if (isWord(i, "midnight")) return std::pair{Time{0, 0}, i + 1};
    if (at(i)->kind != Kind::number || continuesSomething(i)) return std::nullopt;
    auto hour = smallNumber(*at(i), 2);
    if (!hour) return std::nullopt;
    size_t j = i + 1;
    std::optional<int> minute;
    bool named = false;  // written as a time by ":", "h" or "o'clock"
    if (isMark(j, ':') && glued(j) && at(j + 1) && glued(j + 1) && at(j + 1)->kind == Kind::number &&
        at(j + 1)->text.size() == 2) {
      minute = std::stoi(at(j + 1)->text);
      named = true;
      j += 2;
      // Seconds are read and dropped.
      if (isMark(j, ':') && glued(j) && at(j + 1) && glued(j + 1) && at(j + 1)->kind == Kind::number &&
          at(j + 1)->text.size() == 2)
        j += 2;
    } else if (isWord(j, "h")) {
      named = true;
      ++j;
      if (at(j) && glued(j) && at(j)->kind == Kind::number && at(j)->text.size() == 2) {
        minute = std::stoi(at(j)->text);
        ++j;
      }
    } else if (isWord(j, "o'clock") || isWord(j, "o\xE2\x80\x99" "clock")) {
      named = true;
      ++j;
    }
    // "am", "pm", "a.m.", "p.m."
    std::optional<bool> afternoon;
    if (isWord(j, "am") || isWord(j, "pm")) {
      afternoon = at(j)->text == "pm";
      ++j;
    } else if ((isWord(j, "a") || isWord(j, "p")) && isMark(j + 1, '.') && glued(j + 1) && isWord(j + 2, "m") &&
               glued(j + 2)) {
      afternoon = at(j)->text == "p";
      j += 3;
      if (isMark(j, '.') && glued(j)) ++j;
    }
    if (!afternoon && !named) return std::nullopt;
    if (at(j) && glued(j) && at(j)->kind != Kind::mark) return std::nullopt;  // "3pmx"
    int h = *hour;
    if (afternoon) {
      if (h < 1 || h > 12) return std::nullopt;
      h = h % 12 + (*afternoon ? 12 : 0);
    }
    if (h > 23 || minute.value_or(0) > 59) return std::nullopt;
    return std::pair{Time{h, minute.value_or(0)}, j};
  }

  // ---- Days and moments ----

  Day shifted(int days) const {
    auto calendar = std::unique_ptr<icu::Calendar>(calendar_->clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, days, status);
    return {calendar->get(UCAL_YEAR, status), calendar->get(UCAL_MONTH, status) + 1, calendar->get(UCAL_DATE, status)};
  }

  // This year's day, or next year's when this year's lies more than about
  // three months back ("12 January" written in December).
  Day yearless(int month, int day) const {
    const Day thisYear{today_.year, month, day};
    const auto moment = resolve(thisYear, std::nullopt);
    if (moment && moment->secondsSince(now_) < -kYearlessLookBack) return {today_.year + 1, month, day};
    return thisYear;
  }
  static constexpr double kYearlessLookBack = 92 * 86400.0;

  // A day that does not exist still takes its words, with a time next to
  // it, so that neither is read as something else; it makes no match.
  static constexpr Day kNoDay{0, 0, 0};
  Parsed<Day> checked(Day day, size_t next) const {
    if (!resolve(day, std::nullopt)) return std::pair{kNoDay, next};
    return std::pair{day, next};
  }

  std::optional<Date> resolve(Day day, std::optional<Time> time) const {
    if (day.year < 1 || day.year > 9999 || day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31)
      return std::nullopt;
    auto calendar = std::unique_ptr<icu::Calendar>(calendar_->clone());
    calendar->setLenient(false);
    calendar->clear();
    const Time at = time.value_or(Time{12, 0});
    calendar->set(day.year, day.month - 1, day.day, at.hour, at.minute, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate moment = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date::fromUnix(moment / 1000.0);
  }

  std::vector<Token> tokens_;
  Date now_;
  std::unique_ptr<icu::Calendar> calendar_;  // set to now
  bool monthFirst_;
  Day today_{};
  int weekday_ = 1;
};

}  // namespace

std::vector<DateFinder::Match> DateFinder::find(std::string_view text, Date now, const Calendar& calendar) {
  return Finder(text, now, calendar).run();
}

}  // namespace quillmere
