// The assistant pane's decisions: the greeting's hours and name, the
// subtitle, when Ask is possible, when the transcript follows its end, and
// which citation links open which source.
#include "models/assistant/AssistantPaneTexts.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

using namespace AssistantPaneTexts;

// The zone is fixed so that the greeting's hours do not depend on the machine running the tests.
const Calendar kCalendar("Europe/London", Calendar::kMonday, "en_GB");

// Wall-clock time on 15 July 2026 (summer time in London).
Date at(int hour, int minute) {
  // Seconds are added to the start of the day. This gives the wall-clock time only because
  // London's clocks do not change on that date; on a changeover day the later hours would be off
  // by one.
  return Date::fromUnix(kCalendar.date(2026, 7, 15)->secondsSince1970 + hour * 3600.0 + minute * 60.0);
}

// Only the display name varies, since it is the one account field the greeting reads.
Account named(std::string displayName) {
  Account account;
  account.id = "a";
  account.displayName = std::move(displayName);
  return account;
}

TEST(AssistantPaneTextsTest, GreetingFollowsTheHourAndTheFirstAccount) {
  struct Case {
    int hour, minute;
    std::vector<Account> accounts;
    std::string expected;
  };
  // The times sit on both sides of each boundary: 11:59 and 12:00, then 17:59 and 18:00. Half past
  // midnight counts as morning because its hour, 0, is below 12. A name of spaces alone must leave
  // no dangling comma.
  const std::vector<Case> cases = {
      {11, 59, {named("Sam Lee")}, "Good morning, Sam"},
      {12, 0, {named("Sam Lee")}, "Good afternoon, Sam"},
      {17, 59, {named("Sam Lee")}, "Good afternoon, Sam"},
      {18, 0, {named("Sam Lee")}, "Good evening, Sam"},
      {0, 30, {named("Sam Lee")}, "Good morning, Sam"},
      {23, 59, {}, "Good evening"},
      {18, 0, {named("   ")}, "Good evening"},
      {9, 0, {named("  Ana  Maria ")}, "Good morning, Ana"},
      // Always the first account, whichever is shown.
      {9, 0, {named(""), named("Jo Park")}, "Good morning"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(greeting(at(c.hour, c.minute), kCalendar, c.accounts), c.expected) << c.hour << ":" << c.minute;
}

TEST(AssistantPaneTextsTest, SubtitleAndAskFollowTheEngineAndTheDraft) {
  // Once a message is present, neither its text nor the engine's name reaches the subtitle.
  EXPECT_EQ(subtitle(std::string("No model"), "Tiny"), "Basic answers");
  EXPECT_EQ(subtitle(std::nullopt, "Qwen 2.5 1.5B"), "Qwen 2.5 1.5B, on this computer");
  // The last entry is white space outside ASCII, so a trim that knew only ASCII characters would
  // fail here.
  for (const char* blank : {"", " ", "\n\n\n", " \t\r\n ", "\xC2\xA0\xE2\x80\x83"}) EXPECT_FALSE(canAsk(blank)) << blank;
  for (const char* text : {"x", "  what's new?\n", "\n\n?"}) EXPECT_TRUE(canAsk(text)) << text;
}

TEST(AssistantPaneTextsTest, TheTranscriptFollowsItsEndOnlyOnceShown) {
  const TranscriptState none;
  // Two turns stand for a question and its answer, whose text is still empty before anything has
  // streamed in.
  const TranscriptState asked{2, "b", ""};
  struct Case {
    TranscriptState before, after;
    Scroll expected;
  };
  // Each row isolates one reason to move. Going from 4 turns to 2 still glides, because any
  // difference in count matters and not only growth. The row ending in "z" keeps both count and
  // text equal, so it passes only if the ID is compared as well.
  const std::vector<Case> cases = {
      {none, asked, Scroll::none},                          // first question: starts at the top
      {none, {8, "h", "done"}, Scroll::none},               // a stored chat opened
      {asked, {2, "b", "SUMMARY: A"}, Scroll::immediate},   // a streamed element
      {{2, "b", "x"}, {2, "b", "x"}, Scroll::none},         // nothing changed
      {{2, "b", "x"}, {4, "d", ""}, Scroll::animated},      // a follow-up asked
      {{4, "d", "x"}, {2, "q", "y"}, Scroll::animated},     // another chat opened
      {{2, "b", "x"}, {2, "z", "x"}, Scroll::immediate},    // a different last turn
      {{2, "b", "x"}, none, Scroll::none},                  // New Chat
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(scrollAfter(cases[i].before, cases[i].after), cases[i].expected) << i;
}

TEST(AssistantPaneTextsTest, CitationNumbersAreReadByHand) {
  struct Case {
    const char* link;
    std::optional<std::int64_t> expected;
  };
  // Zero and negative numbers parse here, because the range is checked later by citedSource. The
  // largest 64-bit value is accepted, while the twenty-digit number overflows and yields nothing
  // instead of being clamped. "2/" passes since the host ends at the slash, but "2a" has a stray
  // character inside the host.
  const std::vector<Case> cases = {
      {"quillmere-ref://2", 2},
      {"quillmere-ref://0", 0},
      {"quillmere-ref://-1", -1},
      {"quillmere-ref://+2", 2},
      {"quillmere-ref://2/", 2},
      {"quillmere-ref://9223372036854775807", INT64_MAX},
      {"quillmere-ref://99999999999999999999", std::nullopt},
      {"quillmere-ref://2a", std::nullopt},
      {"quillmere-ref://b", std::nullopt},
      {"quillmere-ref://", std::nullopt},
      {"quillmere-ref:// 2", std::nullopt},
      {"quillmere-ref://+-2", std::nullopt},
      {"QUILLMERE-REF://2", std::nullopt},
      {"Quillmere-ref://2", std::nullopt},
      {"quillmere-ref:2", std::nullopt},
      {"https://example.com/2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(citationNumber(c.link), c.expected) << c.link;
}

TEST(AssistantPaneTextsTest, ACitationOpensTheNewestAnswerWithEnoughSources) {
  // Each key names its owner and position, so "a2" is the second source of the older answer and a
  // failure shows which turn was picked.
  auto thread = [](std::string key) { return ThreadSummary{.accountID = "a", .threadKey = std::move(key)}; };
  auto answer = [](std::vector<ThreadSummary> sources) {
    return AssistantTurn{.id = UUID::random(), .role = AssistantTurn::Role::assistant, .sources = std::move(sources)};
  };
  // The question carries sources too: only answers count.
  AssistantTurn question{.id = UUID::random(), .role = AssistantTurn::Role::user, .sources = {thread("q1"), thread("q2"), thread("q3")}};
  // The search runs from the back. For n = 1 it skips the last question and stops at "b1"; for n =
  // 2 that answer has too few sources, so it goes on to the older one and finds "a2". If questions
  // counted, n = 1 would give "q1".
  const std::vector<AssistantTurn> turns = {answer({thread("a1"), thread("a2"), thread("a3")}), question,
                                            answer({thread("b1")}), question};
  struct Case {
    std::int64_t n;
    const char* expected;  // null: nothing
  };
  // The extremes guard the arithmetic: INT64_MIN has to be refused before 1 is subtracted, which
  // would overflow, and INT64_MAX has to fail the size comparison before it is used as an index.
  for (const Case& c : std::vector<Case>{{1, "b1"}, {2, "a2"}, {3, "a3"}, {4, nullptr}, {0, nullptr}, {-1, nullptr},
                                         {INT64_MAX, nullptr}, {INT64_MIN, nullptr}}) {
    const ThreadSummary* found = citedSource(turns, c.n);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr) << c.n;
    } else {
      // Stops the test on null, as the next line dereferences the pointer.
      ASSERT_NE(found, nullptr) << c.n;
      EXPECT_EQ(found->threadKey, c.expected) << c.n;
    }
  }
}

TEST(AssistantPaneTextsTest, OnlyWebAndMailLinksLeaveThePane) {
  // The upper-case scheme passes because it is lowercased before comparison, unlike the citation
  // prefix, which must match exactly.
  for (const char* link : {"http://example.com", "HTTPS://example.com/a?b", "mailto:anna@example.com"})
    EXPECT_TRUE(isOutsideLink(link)) << link;
  // "example.com" and the empty string fail for having no colon, the rest because their scheme is
  // not on the list. A citation link is refused here too, so it has to be recognised separately
  // through citationNumber.
  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "quillmere-ref://2", "smb://host/share",
                           "example.com", "", "data:text/html,<b>x</b>"})
    EXPECT_FALSE(isOutsideLink(link)) << link;
}

}  // namespace
}  // namespace quillmere
