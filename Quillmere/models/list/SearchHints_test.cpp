/*
 * Checks the chips, hints, labels and inserted text of the search row. Queries go through the real
 * parser, so a change in how it reads operators or sums up a query shows here too.
 */
#include "models/list/SearchHints.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// A fixed calendar and a fixed present moment keep the parsing and wording of dates the same on
// any machine and day.
const Calendar kCalendar("Europe/London", Calendar::kMonday, "en_US");
const Date kNow = Date::fromUnix(1'780'000'000);

SearchQuery parsed(const std::string& text) { return SearchQuery::parse(text, kNow, kCalendar); }

using Texts = std::vector<std::string>;
// Whole lists are compared, so the order counts as well as the content.
const Texts kAllHints = {"from ", "with attachments", "unread", "this week", "last month", "in sent"};

TEST(SearchHints, ChipsAndHintsFollowTheQuery) {
  struct Case {
    std::string text;
    Texts chips, hints;
  } cases[] = {
      {" ", {}, kAllHints},
      {"invoice march", {}, kAllHints},
      {"from:anna unread", {"from anna", "unread"}, {"with attachments", "this week", "last month", "in sent"}},
      {"from:anna budget", {"from anna", "\u201C" "budget\u201D"}, {"with attachments", "unread", "this week", "last month", "in sent"}},
      {"after:2026-05-01", {"since May 1"}, {"from ", "with attachments", "unread", "in sent"}},
      {"has:attachment in:sent", {"with attachments", "in sent"}, {"from ", "unread", "this week", "last month"}},
  };
  // One parsed query feeds both calls, as chips and hints must agree: what "unread" adds as a
  // chip, it removes as a hint.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto query = parsed(c.text);
    EXPECT_EQ(SearchHints::chips(query, kCalendar), c.chips);
    EXPECT_EQ(SearchHints::hints(query), c.hints);
  }
}

TEST(SearchHints, LabelsAndHelp) {
  EXPECT_EQ(SearchHints::hintLabel("from "), "from \u2026");
  EXPECT_EQ(SearchHints::hintLabel("with attachments"), "+ with attachments");
  EXPECT_EQ(SearchHints::hintHelp("unread"), "Add unread to the search");
}

TEST(SearchHints, InsertingAHint) {
  // Text of blanks and tabs counts as empty, so "unread" gets no blank before it. The hint's own
  // closing blank survives, giving "pdf from " ready for a name.
  struct Case {
    std::string text, hint, expected;
    bool focuses;
  } cases[] = {
      {"  invoice ", "with attachments", "invoice with attachments", false},
      {"", "from ", "from ", true},
      {"\t \t", "unread", "unread", false},
      {"pdf", "from ", "pdf from ", true},
      // Line breaks are not blanks: they stay.
      {"a\n", "unread", "a\n unread", false},
  };
  for (const auto& c : cases) {
    const auto insertion = SearchHints::insert(c.text, c.hint);
    EXPECT_EQ(insertion.text, c.expected);
    EXPECT_EQ(insertion.focusesField, c.focuses) << c.expected;
  }
}

}  // namespace
}  // namespace quillmere
