/*
 * Checks the parser, the tokenizer, the word lookups and the calendar periods beneath them. Most
 * cases are rows of a query text and the fields it should produce. Each row is parsed in two time
 * zones at a fixed "now", and its expected days are turned into instants of the same zone before
 * the queries are compared. Those instants come from the C library, so a mistake in the calendar
 * cannot hide in both sides of a comparison.
 */
#include "text/SearchQuery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace quillmere {
namespace {

// Midnight (or a given hour) of a local day, computed by the C library rather
// than by the calendar under test.
Date localTime(const std::string& zone, int year, int month, int day, int hour = 0) {
  const char* saved = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards saved only
  // tells whether TZ was set at all.
  std::string previous = saved ? saved : "";
  setenv("TZ", zone.c_str(), 1);
  tzset();
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  // A negative value makes mktime work out whether summer time applies. In Los Angeles it does on
  // 12 March 2025 but not on 26 February, and the tables use both.
  parts.tm_isdst = -1;
  std::time_t seconds = std::mktime(&parts);
  // TZ belongs to the whole process, so it must be put back for later tests. One that was unset is
  // removed again, since an empty TZ is a different setting.
  if (saved) setenv("TZ", previous.c_str(), 1); else unsetenv("TZ");
  tzset();
  return Date::fromUnix(static_cast<double>(seconds));
}

struct Day {
  int year, month, day;
};

// The defaults let a row name only the fields it cares about. Designated initialisers must follow
// the order of declaration, which is why rows give before ahead of after; moving a member here
// breaks them.
struct Expected {
  std::vector<std::string> terms = {};
  std::vector<std::string> from = {};
  std::vector<std::string> to = {};
  std::vector<std::string> subject = {};
  bool hasAttachment = false;
  bool isUnread = false;
  bool isStarred = false;
  std::optional<Day> before = {};
  std::optional<Day> after = {};
  std::optional<FolderRole> role = {};
  std::optional<std::string> account = {};

  // Days become instants only here, because midnight depends on the zone: 12 March 2025 starts at
  // 07:00 UTC in Los Angeles and at 23:00 UTC the evening before in Berlin.
  SearchQuery in(const std::string& zone) const {
    SearchQuery query;
    query.terms = terms;
    query.from = from;
    query.to = to;
    query.subject = subject;
    query.hasAttachment = hasAttachment;
    query.isUnread = isUnread;
    query.isStarred = isStarred;
    if (before) query.before = localTime(zone, before->year, before->month, before->day);
    if (after) query.after = localTime(zone, after->year, after->month, after->day);
    query.role = role;
    query.account = account;
    return query;
  }
};

struct Case {
  std::string text;
  Expected expected;
};

// Text for failure messages. The angle brackets mark where each entry ends, so one entry "Anna
// Lee" cannot be mistaken for two.
std::string describe(const SearchQuery& q) {
  std::string out = "terms[";
  for (auto& t : q.terms) out += "<" + t + ">";
  out += "] from[";
  for (auto& t : q.from) out += "<" + t + ">";
  out += "] to[";
  for (auto& t : q.to) out += "<" + t + ">";
  out += "] subject[";
  for (auto& t : q.subject) out += "<" + t + ">";
  out += "] attach=" + std::to_string(q.hasAttachment) + " unread=" + std::to_string(q.isUnread) +
         " starred=" + std::to_string(q.isStarred);
  if (q.after) out += " after=" + std::to_string(static_cast<long long>(q.after->secondsSince1970));
  if (q.before) out += " before=" + std::to_string(static_cast<long long>(q.before->secondsSince1970));
  if (q.role) out += " role=" + std::string(rawValue(*q.role));
  if (q.account) out += " account=" + *q.account;
  return out;
}

void expectTable(const std::vector<Case>& cases, int firstWeekday) {
  // One zone whose clocks changed three days before "now" and one that
  // changes only later in the month.
  for (std::string zone : {"America/Los_Angeles", "Europe/Berlin"}) {
    Calendar calendar(zone, firstWeekday, "en_US");
    // Mid-afternoon, so a result must be cut back to midnight to match. In Los Angeles "after:3d"
    // also crosses the clock change: 72 hours before midnight on the 12th is 23:00 on the 8th, and
    // only counting calendar days gives the 9th.
    Date now = localTime(zone, 2025, 3, 12, 15);  // Wednesday
    for (const auto& c : cases) {
      auto parsed = SearchQuery::parse(c.text, now, calendar);
      auto expected = c.expected.in(zone);
      EXPECT_EQ(parsed, expected) << "text: \"" << c.text << "\" in " << zone << "\n  got:      " << describe(parsed)
                                  << "\n  expected: " << describe(expected);
    }
  }
}

// Three kinds of range are told apart. "last week" is the calendar week, 3 to 10 March with the
// end left out; "past week" runs from seven days back, 5 March, with no end; "a week ago" is the
// single day 5 March. A month name means its latest start that is not in the future, so "in march"
// is 2025 but "in april" is 2024. A prefix or value that is not understood stays whole as a term,
// and of two folders the last wins.
TEST(SearchQueryParse, ExamplesWithMondayFirst) {
  expectTable(
      {
          {"", {}},
          {"   ", {}},
          {"FROM:Anna is:unread", {.from = {"Anna"}, .isUnread = true}},
          {"from:", {}},
          {"has:", {}},
          {"since:", {.terms = {"since:"}}},
          {"t:", {.terms = {"t:"}}},
          {"has:pdf", {.terms = {"has:pdf"}}},
          {"pdf", {.hasAttachment = true}},
          {"\"is:unread\"", {.isUnread = true}},
          {"from:\"Anna Lee\"", {.from = {"Anna Lee"}}},
          {"\"quarterly report\" budget", {.terms = {"quarterly report", "budget"}}},
          {"subject:re:budget", {.subject = {"re:budget"}}},
          {":budget", {.terms = {":budget"}}},
          {"before:2025-03-01", {.before = Day{2025, 3, 1}}},
          {"before:2025/3/1", {.before = Day{2025, 3, 1}}},
          {"before:05/03/2025", {.terms = {"before:05/03/2025"}}},
          {"before:1970-01-01", {.terms = {"before:1970-01-01"}}},
          {"before:2025-02-30", {.terms = {"before:2025-02-30"}}},
          {"before:someday", {.terms = {"before:someday"}}},
          {"after:3d", {.after = Day{2025, 3, 9}}},
          {"after:2w", {.after = Day{2025, 2, 26}}},
          {"after:1m", {.after = Day{2025, 2, 12}}},
          {"after:1y", {.after = Day{2024, 3, 12}}},
          {"after:0d", {.terms = {"after:0d"}}},
          {"since:yesterday", {.after = Day{2025, 3, 11}}},
          {"after:TODAY", {.after = Day{2025, 3, 12}}},
          {"in:all", {.role = FolderRole::archive}},
          {"in:Trash in:sent", {.role = FolderRole::sent}},
          {"in:work", {.terms = {"in:work"}}},
          {"in all", {.terms = {"in"}}},
          {"is:starred is:read", {.terms = {"is:read"}, .isStarred = true}},
          {"from:anna from:bob account:Work", {.from = {"anna", "bob"}, .account = "Work"}},
          {"cc:anna", {.terms = {"cc:anna"}}},
          {"emails from anna last week", {.from = {"anna"}, .before = Day{2025, 3, 10}, .after = Day{2025, 3, 3}}},
          {"from me", {.terms = {"from"}}},
          {"mail to anna", {.to = {"anna"}}},
          {"to anna", {.to = {"anna"}}},
          {"talk to anna", {.terms = {"talk", "to", "anna"}}},
          {"sent to bob", {.to = {"bob"}, .role = FolderRole::sent}},
          {"things i wrote", {.terms = {"things"}, .role = FolderRole::sent}},
          {"in spam", {.role = FolderRole::junk}},
          {"with attachments", {.hasAttachment = true}},
          {"invoice with attachment", {.terms = {"invoice"}, .hasAttachment = true}},
          {"unread starred", {.isUnread = true, .isStarred = true}},
          {"today", {.after = Day{2025, 3, 12}}},
          {"yesterday", {.before = Day{2025, 3, 12}, .after = Day{2025, 3, 11}}},
          {"3 days ago", {.before = Day{2025, 3, 10}, .after = Day{2025, 3, 9}}},
          {"a week ago", {.before = Day{2025, 3, 6}, .after = Day{2025, 3, 5}}},
          {"last 2 weeks", {.after = Day{2025, 2, 26}}},
          {"past week", {.after = Day{2025, 3, 5}}},
          {"this week", {.after = Day{2025, 3, 10}}},
          {"this month", {.after = Day{2025, 3, 1}}},
          {"last month", {.before = Day{2025, 3, 1}, .after = Day{2025, 2, 1}}},
          {"last year", {.before = Day{2025, 1, 1}, .after = Day{2024, 1, 1}}},
          {"in march", {.before = Day{2025, 4, 1}, .after = Day{2025, 3, 1}}},
          {"in april", {.before = Day{2024, 5, 1}, .after = Day{2024, 4, 1}}},
          {"since jan", {.after = Day{2025, 1, 1}}},
          {"before june", {.before = Day{2024, 6, 1}}},
          {"mail", {.terms = {"mail"}}},
          {"the mail", {}},
          {"\"the\"", {.terms = {"the"}}},
          {"Budget, report?", {.terms = {"Budget,", "report?"}}},
          {"Friday?", {.terms = {"Friday?"}}},
          {"today before:2025-03-01", {.before = Day{2025, 3, 1}, .after = Day{2025, 3, 12}}},
          {"-budget", {.terms = {"-budget"}}},
          {"budget or report", {.terms = {"budget", "report"}}},
      },
      Calendar::kMonday);
}

// With Sunday first, the week of Wednesday 12 March starts on the 9th.
TEST(SearchQueryParse, WeeksFollowTheFirstWeekday) {
  // Only the calendar weeks move with the first weekday: "last week" becomes 2 to 9 March. "past
  // week", "a week ago" and "last month" keep the dates they have with Monday first.
  expectTable(
      {
          {"emails from anna last week", {.from = {"anna"}, .before = Day{2025, 3, 9}, .after = Day{2025, 3, 2}}},
          {"this week", {.after = Day{2025, 3, 9}}},
          {"past week", {.after = Day{2025, 3, 5}}},
          {"a week ago", {.before = Day{2025, 3, 6}, .after = Day{2025, 3, 5}}},
          {"last month", {.before = Day{2025, 3, 1}, .after = Day{2025, 2, 1}}},
      },
      Calendar::kSunday);
}

TEST(SearchQueryParse, EmptyQueryIsEmpty) {
  EXPECT_TRUE(SearchQuery().isEmpty());
  SearchQuery withAccount;
  // An account that is set but blank still counts as a condition, so the query is not empty.
  withAccount.account = "";
  EXPECT_FALSE(withAccount.isEmpty());
}

TEST(SearchQueryTokenize, SplitsAtWhiteSpaceOutsideQuotes) {
  using T = SearchQuery::Token;
  struct TokenCase {
    std::string text;
    std::vector<T> tokens;
  };
  // Quotes are removed and shield the white space inside them; an unclosed one runs to the end of
  // the text, and an empty pair makes no token. The flag is true for ab"cd ef" but false for
  // from:"Anna Lee", whose prefix stands outside the quotes. A letter with a combining accent
  // keeps its two code points, and each invalid byte here turns into one U+FFFD.
  std::vector<TokenCase> cases = {
      {"a  b\tc\nd", {{"a", false}, {"b", false}, {"c", false}, {"d", false}}},
      {"\"quarterly report\" budget", {{"quarterly report", true}, {"budget", false}}},
      {"from:\"Anna Lee\"", {{"from:Anna Lee", false}}},
      {"\"\"", {}},
      {"\"\" abc", {{"abc", false}}},
      {"\"open ended", {{"open ended", true}}},
      {"ab\"cd ef\"", {{"abcd ef", true}}},
      {"a\u00A0b", {{"a", false}, {"b", false}}},  // no-break space is white space
      {"caf\u0065\u0301 x", {{"caf\u0065\u0301", false}, {"x", false}}},
      {"\xff\xfe", {{"\uFFFD\uFFFD", false}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SearchQuery::tokenize(c.text), c.tokens) << c.text;
}

TEST(SearchQueryWords, Lookups) {
  // The sizes are pinned, so adding or removing a word means changing the number here too.
  EXPECT_EQ(SearchQuery::fillerWords().size(), 35u);
  EXPECT_EQ(SearchQuery::attachmentWords().size(), 20u);
  EXPECT_EQ(SearchQuery::smallNumber("0"), std::nullopt);
  EXPECT_EQ(SearchQuery::smallNumber("1000"), std::nullopt);
  EXPECT_EQ(SearchQuery::smallNumber("999"), 999);
  EXPECT_EQ(SearchQuery::smallNumber("a"), 1);
  EXPECT_EQ(SearchQuery::smallNumber("an"), std::nullopt);
  EXPECT_EQ(SearchQuery::monthNumber("may"), 5);
  EXPECT_EQ(SearchQuery::monthNumber("sept"), 9);
  EXPECT_EQ(SearchQuery::monthNumber("mayo"), std::nullopt);
  EXPECT_EQ(SearchQuery::folderRole("deleted"), FolderRole::trash);
  // "in:all" still parses to the archive folder, so parse must handle that word apart from this
  // lookup.
  EXPECT_EQ(SearchQuery::folderRole("all"), std::nullopt);
  EXPECT_TRUE(SearchQuery::isNameWord("anna"));
  // The words cover each reason for refusal: empty, filler, unit, full month, short month, digits,
  // number word and the extra list.
  for (auto word : {"", "the", "days", "march", "jan", "3", "two", "yesterday", "you"}) {
    EXPECT_FALSE(SearchQuery::isNameWord(word)) << word;
  }
}

TEST(Calendar, PeriodsAcrossAClockChange) {
  Calendar calendar("America/Los_Angeles", Calendar::kMonday, "en_US");
  Date now = localTime("America/Los_Angeles", 2025, 3, 9, 12);  // Sunday, the day clocks go forward
  auto day = calendar.interval(Calendar::Unit::day, now);
  // ASSERT, not EXPECT: a failure must end the test before the lines below read through an empty
  // optional.
  ASSERT_TRUE(day);
  EXPECT_EQ(day->start, localTime("America/Los_Angeles", 2025, 3, 9));
  // The clocks skip an hour that day, so adding 24 hours to its start would overshoot the next
  // midnight.
  EXPECT_EQ(day->end.secondsSince(day->start), 23 * 3600);
  auto week = calendar.interval(Calendar::Unit::weekOfYear, now);
  ASSERT_TRUE(week);
  // With Monday first, Sunday the 9th is the last day of its week, so the week starts on the 3rd
  // and ends as the 10th begins.
  EXPECT_EQ(week->start, localTime("America/Los_Angeles", 2025, 3, 3));
  EXPECT_EQ(week->end, localTime("America/Los_Angeles", 2025, 3, 10));
  EXPECT_EQ(calendar.date(2024, 2, 29), localTime("America/Los_Angeles", 2024, 2, 29));
  // 2025 has no 29 February; the date is refused and does not roll over to 1 March.
  EXPECT_EQ(calendar.date(2025, 2, 29), std::nullopt);
}

}  // namespace
}  // namespace quillmere
