// Date values of the operators and the English phrase pass.
#include <string>

#include "base/Unicode.h"
#include "base/WholeNumber.h"
#include "text/SearchQuery.h"

namespace quillmere {
namespace {

// Expects a lower-case letter, which parseDate provides.
std::optional<Calendar::Unit> relativeUnit(char letter) {
  switch (letter) {
    case 'd': return Calendar::Unit::day;
    case 'w': return Calendar::Unit::weekOfYear;
    case 'm': return Calendar::Unit::month;
    case 'y': return Calendar::Unit::year;
    default: return std::nullopt;
  }
}

// Parts that are not whole numbers add nothing, and the caller checks the count: 2025-03-01 gives
// three numbers, 2025-03 gives two and is refused.
std::vector<std::int64_t> numbersOfCalendarDate(std::string_view value) {
  std::vector<std::int64_t> numbers;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find_first_of("-/", start);
    if (end == std::string_view::npos) end = value.size();
    if (auto number = wholeNumber(value.substr(start, end - start))) numbers.push_back(*number);
    start = end + 1;
  }
  return numbers;
}

// The lowercased word of a token, stripped of ",.?!" at both ends; quoted
// tokens have none, so they are never read as phrase words.
std::string wordOf(const SearchQuery::Token& token) {
  if (token.quoted) return {};
  auto word = Unicode::lowercased(token.text);
  auto first = word.find_first_not_of(",.?!");
  if (first == std::string::npos) return {};
  auto last = word.find_last_not_of(",.?!");
  return word.substr(first, last - first + 1);
}

// The year of the named month as the user means it: this year's, unless that
// month is still to come, then last year's.
std::optional<Date> firstMomentOfMonth(int month, Date now, const Calendar& calendar) {
  int year = calendar.year(now);
  // In February 2025 "march" means March 2024; from March 2025 on it means March 2025.
  if (calendar.month(now) < month) year -= 1;
  return calendar.date(year, month, 1);
}

}  // namespace

std::optional<Date> SearchQuery::parseDate(std::string_view rawValue, Date now, const Calendar& calendar) {
  auto value = Unicode::lowercased(rawValue);
  // Relative values count back from the start of today, not from the current time, so "3d" covers
  // whole days.
  Date today = calendar.startOfDay(now);
  if (value == "today") return today;
  if (value == "yesterday") return calendar.adding(Calendar::Unit::day, -1, today);

  if (!value.empty()) {
    auto unit = relativeUnit(value.back());
    auto count = wholeNumber(std::string_view(value).substr(0, value.size() - 1));
    // "2w" moves back two weeks. A count of zero or an unknown letter falls through to the
    // calendar date below.
    if (unit && count && *count >= 1) return calendar.adding(*unit, -*count, today);
  }

  auto numbers = numbersOfCalendarDate(value);
  if (numbers.size() != 3) return std::nullopt;
  auto year = numbers[0], month = numbers[1], day = numbers[2];
  // The year must come first: 01/03/2025 fails because 1 is below 1971. The day is only checked
  // against 31 here, whatever the month.
  if (year < 1971 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return calendar.date(year, month, day);
}

// Walks the tokens once from left to right. The first branch that fits sets its filter and marks
// its tokens as consumed; what remains afterwards becomes free terms, apart from filler words.
// When several date phrases occur, a later one overwrites the bounds it sets and leaves the other
// bound alone.
void SearchQuery::applyNaturalLanguage(const std::vector<Token>& tokens, Date now, const Calendar& calendar) {
  const size_t count = tokens.size();
  // words and tokens share their indexes: matching uses the cleaned word, while names and terms
  // are stored from the token as typed.
  std::vector<std::string> words;
  words.reserve(count);
  for (const auto& token : tokens) words.push_back(wordOf(token));

  std::vector<bool> consumed(count, false);
  Date today = calendar.startOfDay(now);
  // Absent past the end and for consumed tokens, so two phrases cannot share a word.
  auto wordAt = [&](size_t i) -> std::optional<std::string_view> {
    if (i >= count || consumed[i]) return std::nullopt;
    return std::string_view(words[i]);
  };
  auto isName = [](std::optional<std::string_view> word) { return word && isNameWord(*word); };
  auto is = [](std::optional<std::string_view> word, std::string_view expected) { return word && *word == expected; };
  auto consume = [&](size_t first, size_t n) {
    for (size_t i = first; i < first + n && i < count; ++i) consumed[i] = true;
  };

  for (size_t i = 0; i < count; ++i) {
    if (consumed[i] || words[i].empty()) continue;
    std::string_view w = words[i];
    auto next = wordAt(i + 1);
    auto afterNext = wordAt(i + 2);
    // No next word reads as an empty one, which is neither a unit nor a month.
    const auto nextUnit = calendarUnit(next.value_or(std::string_view()));
    const auto nextMonth = monthNumber(next.value_or(std::string_view()));

    if (w == "from" && isName(next)) {
      from.push_back(tokens[i + 1].text);
      consume(i, 2);
    } else if (w == "sent" && is(next, "to") && isName(afterNext)) {
      role = FolderRole::sent;
      to.push_back(tokens[i + 2].text);
      consume(i, 3);
    } else if (w == "to" && isName(next) &&
               (i == 0 || fillerWords().contains(words[i - 1]) || consumed[i - 1])) {
      // Reached only when "to" opens the text or follows a filler word or a consumed token; after
      // another word it is ordinary text.
      to.push_back(tokens[i + 1].text);
      consume(i, 2);
    } else if (w == "i" && (is(next, "sent") || is(next, "wrote"))) {
      role = FolderRole::sent;
      consume(i, 2);
    } else if (w == "in" && next && folderRole(*next)) {
      role = folderRole(*next);
      consume(i, 2);
    } else if (attachmentWords().contains(w)) {
      hasAttachment = true;
      consume(i, 1);
      // The loop has already passed "with" without consuming it, so it is marked here or it would
      // end up as a free term.
      if (i > 0 && words[i - 1] == "with") consumed[i - 1] = true;
    } else if (w == "unread" || w == "unopened") {
      isUnread = true;
      consume(i, 1);
    } else if (w == "starred" || w == "flagged") {
      isStarred = true;
      consume(i, 1);
    } else if (w == "today") {
      after = today;
      consume(i, 1);
    } else if (w == "yesterday") {
      after = calendar.adding(Calendar::Unit::day, -1, today);
      before = today;
      consume(i, 1);
    } else if ((w == "this" || w == "last" || w == "past") && nextUnit) {
      auto period = calendar.interval(*nextUnit, now);
      // Without an interval the words stay unconsumed and become ordinary text.
      if (!period) continue;
      std::optional<Date> earlierStart;
      // Only "last" means the previous calendar period. On Wednesday 12 March 2025, with weeks
      // starting on Monday, "last week" runs from 3 March up to 10 March, while "past week" starts
      // on 5 March and has no end.
      if (w == "last") {
        if (auto earlier = calendar.adding(*nextUnit, -1, period->start)) {
          if (auto earlierPeriod = calendar.interval(*nextUnit, *earlier)) earlierStart = earlierPeriod->start;
        }
      }
      if (w == "this") {
        after = period->start;
      } else if (earlierStart) {
        after = earlierStart;
        // before is exclusive, so the start of the current period closes the earlier one without a
        // gap or an overlap.
        before = period->start;
      } else if (auto moved = calendar.adding(*nextUnit, -1, today)) {
        after = moved;
      }
      consume(i, 2);
    } else if ((w == "last" || w == "past") && next && smallNumber(*next) && afterNext && calendarUnit(*afterNext)) {
      // "last 3 days" on 12 March starts on 9 March and stays open at the end. The words are
      // consumed even when no date results.
      if (auto moved = calendar.adding(*calendarUnit(*afterNext), -*smallNumber(*next), today)) after = moved;
      consume(i, 3);
    } else if (auto n = smallNumber(w); n && nextUnit && is(afterNext, "ago")) {
      // "2 weeks ago" on 12 March 2025 means the single day 26 February: after is its start,
      // before the start of the 27th. If the date cannot be computed, today takes its place.
      Date start = calendar.adding(*nextUnit, -*n, today).value_or(today);
      after = start;
      before = calendar.adding(Calendar::Unit::day, 1, start);
      consume(i, 3);
    } else if ((w == "since" || w == "in" || w == "during") && nextMonth) {
      auto first = firstMomentOfMonth(*nextMonth, now, calendar);
      auto period = first ? calendar.interval(Calendar::Unit::month, *first) : std::nullopt;
      if (!period) continue;
      after = period->start;
      // "since march" stays open, while "in march" and "during march" end with the month.
      if (w != "since") before = period->end;
      consume(i, 2);
    } else if (w == "before" && nextMonth) {
      auto first = firstMomentOfMonth(*nextMonth, now, calendar);
      if (!first) continue;
      // The month's first moment is the exclusive bound, so nothing from the named month itself is
      // kept.
      before = first;
      consume(i, 2);
    }
  }

  bool consumedAny = false;
  for (bool c : consumed) consumedAny = consumedAny || c;
  // A search for "mail" alone searches for "mail".
  if (!consumedAny && count == 1) {
    terms.push_back(tokens[0].text);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (consumed[i]) continue;
    // Quoting a filler word keeps it as a term. Unquoted ones are dropped even when no phrase was
    // recognised.
    if (!tokens[i].quoted && fillerWords().contains(words[i])) continue;
    terms.push_back(tokens[i].text);
  }
}

}  // namespace quillmere
