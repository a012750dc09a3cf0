/*
 * Checks both views of a query against exact text: the chips shown for it and the FTS5 expression
 * built from it. Most queries are filled in field by field, so a failure points at the views and
 * not at the parser; two go through parse to join the steps. The calendars share a zone and differ
 * in locale, so only date wording can vary between them.
 */
#include <gtest/gtest.h>

#include "text/SearchQuery.h"

namespace quillmere {
namespace {

const Calendar kUS("Europe/London", Calendar::kMonday, "en_US");
const Calendar kGB("Europe/London", Calendar::kMonday, "en_GB");

// 1740787200 is midnight UTC on 1 March 2025, so day 3 adds two days of 86400 seconds. Day 31
// would come out an hour late, as London is then on summer time.
Date londonMidnight(int day) {  // March 2025 in London is UTC until the 30th
  return Date::fromUnix(1740787200.0 + (day - 1) * 86400.0);
}

// Each sender gets its own chip, but the terms share one, which comes last although terms is set
// first.
TEST(SearchQuerySummary, ChipsInOrder) {
  SearchQuery query;
  query.terms = {"budget", "q3"};
  query.from = {"Anna Lee", "bob"};
  query.to = {"carl"};
  query.subject = {"plans"};
  query.hasAttachment = query.isUnread = query.isStarred = true;
  query.role = FolderRole::junk;
  query.account = "Work";
  query.after = londonMidnight(3);
  query.before = londonMidnight(10);
  EXPECT_EQ(query.summary(kUS),
            (std::vector<std::string>{"from Anna Lee", "from bob", "to carl", "subject plans", "with attachments",
                                      "unread", "starred", "in junk", "account Work", "Mar 3 \u2013 Mar 9",
                                      "\u201Cbudget q3\u201D"}));
}

TEST(SearchQuerySummary, DatesFollowTheLocale) {
  struct DateCase {
    std::optional<int> after, before;
    std::string us, gb;
  };
  std::vector<DateCase> cases = {
      {3, 10, "Mar 3 \u2013 Mar 9", "3 Mar \u2013 9 Mar"},
      {3, std::nullopt, "since Mar 3", "since 3 Mar"},
      {std::nullopt, 10, "before Mar 10", "before 10 Mar"},
  };
  for (const auto& c : cases) {
    SearchQuery query;
    if (c.after) query.after = londonMidnight(*c.after);
    if (c.before) query.before = londonMidnight(*c.before);
    EXPECT_EQ(query.summary(kUS), std::vector<std::string>{c.us});
    EXPECT_EQ(query.summary(kGB), std::vector<std::string>{c.gb});
  }
}

TEST(SearchQuerySummary, EmptyAndSwitchOnly) {
  EXPECT_TRUE(SearchQuery().summary(kUS).empty());
  EXPECT_EQ(SearchQuery().ftsMatch(), std::nullopt);
  SearchQuery unread;
  unread.isUnread = true;
  EXPECT_EQ(unread.summary(kUS), std::vector<std::string>{"unread"});
  // Switches add no phrase, so a query made only of them has a chip but no match expression.
  EXPECT_EQ(unread.ftsMatch(), std::nullopt);
  SearchQuery other;
  other.role = FolderRole::other;
  EXPECT_EQ(other.summary(kUS), std::vector<std::string>{"in other"});
}

TEST(SearchQueryFTS, ExactExpressions) {
  SearchQuery mixed;
  mixed.from = {"Anna Lee", "bob"};
  mixed.terms = {"budget", "q3"};
  // Terms lead the expression whatever order the fields were set in.
  EXPECT_EQ(mixed.ftsMatch(), "\"budget\" * AND \"q3\" * AND sender : \"Anna Lee\" * AND sender : \"bob\" *");

  Date now = Date::fromUnix(1741791600);
  EXPECT_EQ(SearchQuery::parse("budget from:anna", now, kUS).ftsMatch(), "\"budget\" * AND sender : \"anna\" *");
  EXPECT_EQ(SearchQuery::parse("to:carl subject:plans x", now, kUS).ftsMatch(),
            "\"x\" * AND recipients : \"carl\" * AND subject : \"plans\" *");

  // A lone question mark still shows as a chip, but holds no letter or number to search for.
  SearchQuery question;
  question.terms = {"?"};
  EXPECT_EQ(question.summary(kUS), std::vector<std::string>{"\u201C?\u201D"});
  EXPECT_EQ(question.ftsMatch(), std::nullopt);

  struct PhraseCase {
    std::string text;
    std::optional<std::string> phrase;
  };
  // The strings with a NUL give their length, since a plain literal would be cut at it.
  std::vector<PhraseCase> phrases = {
      {"budget", "\"budget\" *"},
      {"-budget", "\"-budget\" *"},
      {"say \"hi\"", "\"say  hi\" *"},
      {" \t\"\" \t", std::nullopt},
      {"--", std::nullopt},
      {"\t q3 ", "\"q3\" *"},
      {std::string("bud\0get", 7), "\"budget\" *"},
      {std::string("\0", 1), std::nullopt},
      {"\u0663", "\"\u0663\" *"},  // an Arabic-Indic digit is a number
  };
  for (const auto& p : phrases) EXPECT_EQ(SearchQuery::ftsPhrase(p.text), p.phrase) << p.text;
}

}  // namespace
}  // namespace quillmere
