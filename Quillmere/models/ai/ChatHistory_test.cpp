// The history panel's search and day headings: what a query finds, how it
// folds case under the locale, and which heading a chat's date falls under
// around midnight, a week, a month and in the future.
#include "models/ai/ChatHistory.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// Zone, week start and locale are fixed, so the expected texts do not depend on the machine
// running the tests.
const Calendar kCalendar("Europe/London", Calendar::kMonday, "en_GB");

// Adds the time as elapsed seconds to the start of the day: 9:05 adds 32,700. On a day when the
// clocks change, later hours would be off by one, so the tests use other days. The date must
// exist, as the result is dereferenced unchecked.
Date day(int year, int month, int dayOfMonth, int hour = 12, int minute = 0) {
  return Date::fromUnix(kCalendar.date(year, month, dayOfMonth)->secondsSince1970 + hour * 3600.0 + minute * 60.0);
}

// Turns alternate between user and assistant, starting with the user. Each chat gets a random id,
// so it has its own entry in the search cache.
AssistantChat chat(std::string title, std::vector<std::string> texts = {}, Date updated = {}) {
  AssistantChat made{.id = UUID::random(), .title = std::move(title), .updated = updated};
  bool user = true;
  for (auto& text : texts) {
    made.turns.push_back({.id = UUID::random(), .role = user ? AssistantTurn::Role::user : AssistantTurn::Role::assistant,
                          .text = std::move(text)});
    user = !user;
  }
  return made;
}

std::vector<std::string> titles(const std::vector<const AssistantChat*>& chats) {
  std::vector<std::string> out;
  for (const AssistantChat* c : chats) out.push_back(c->title);
  return out;
}

TEST(ChatSearchTest, FindsTitlesAndTurnsCaseInsensitively) {
  const std::vector<AssistantChat> chats = {
      chat("Invoices from Northwind", {"Invoices from Northwind", "SUMMARY: Two are unpaid."}),
      chat("What's new?", {"What's new?", "SUMMARY: Priya sent the ZEPPELIN deck."}),
      chat("Straße", {"Straße", "SUMMARY: Nothing."}),
      chat("Chat", {}),
  };
  struct Case {
    const char* query;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", {"Invoices from Northwind", "What's new?", "Straße", "Chat"}},
      {" \t ", {"Invoices from Northwind", "What's new?", "Straße", "Chat"}},
      {"zeppelin", {"What's new?"}},              // only inside an answer
      {"  Zeppelin\t", {"What's new?"}},           // spaces and tabs trimmed
      {"UNPAID", {"Invoices from Northwind"}},
      {"n", {"Invoices from Northwind", "What's new?", "Straße"}},  // stored order kept
      {"STRASSE", {}},                              // containment, not full folding
      {"STRAẞE", {"Straße"}},                       // capital sharp s lowers to ß
      {"quarterly budget", {}},
      {"\nzeppelin", {}},                          // a line break is not trimmed
  };
  // One search serves all cases: the blank queries return before folding, "zeppelin" fills the
  // cache, and the later queries must give right answers from it.
  ChatSearch search("en_GB");
  for (const Case& c : cases) EXPECT_EQ(titles(search.filter(chats, c.query)), c.expected) << c.query;
}

TEST(ChatSearchTest, FoldsUnderTheUsersLocaleAndSeesChangedChats) {
  std::vector<AssistantChat> chats = {chat("İstanbul trip", {"İstanbul trip"}), chat("Iris", {"Iris"})};
  // Turkish lowers "I" to a dotless "ı" and "İ" to "i".
  EXPECT_EQ(titles(ChatSearch("tr_TR").filter(chats, "istanbul")), std::vector<std::string>{"İstanbul trip"});
  // The query is typed with the dotless letter, which is what the capital in "Iris" lowers to
  // under Turkish rules.
  EXPECT_EQ(titles(ChatSearch("tr_TR").filter(chats, "ıris")), std::vector<std::string>{"Iris"});
  // The same title under English rules lowers to a dotted "i", so the plain spelling finds it.
  EXPECT_EQ(titles(ChatSearch("en_US").filter(chats, "iris")), std::vector<std::string>{"Iris"});

  ChatSearch search("en_GB");
  // This miss matters for what follows: it caches both chats as they are now, without the word.
  EXPECT_TRUE(search.filter(chats, "ferry").empty());
  // The same chat saved again within the same second, with a new answer.
  chats[1].turns.push_back({.id = UUID::random(), .role = AssistantTurn::Role::assistant, .text = "The ferry leaves at 9."});
  // The date is unchanged, so only the turn count, now 2 instead of 1, and the text size reveal
  // the new answer.
  EXPECT_EQ(titles(search.filter(chats, "ferry")), std::vector<std::string>{"Iris"});
  // Now the turn count stays at 2 as well. The new text is two bytes shorter, 20 against 22, and
  // that size alone makes the cached turn stale.
  chats[1].turns.back().text = "The bus leaves at 9.";
  EXPECT_TRUE(search.filter(chats, "ferry").empty());
}

TEST(ChatSearchTest, HugeHistoriesStayWhole) {
  std::vector<AssistantChat> chats;
  const std::string huge(200'000, 'x');
  // Two turns of 200,000 bytes in each of 200 chats make about 80 million bytes of text. The
  // second turn ends in two bytes that are not valid UTF-8, which folding has to get past.
  for (int i = 0; i < 200; ++i) chats.push_back(chat(std::string(5000, 'T') + std::to_string(i), {huge, huge + "\xFF\xFE"}));
  chats[150].turns[1].text += " needle";
  ChatSearch search("en_GB");
  // The word stands after the invalid bytes at the very end of a turn, so it is found only if
  // folding neither stops at them nor cuts long texts.
  EXPECT_EQ(search.filter(chats, "NEEDLE").size(), 1u);
  EXPECT_EQ(search.filter(chats, "").size(), 200u);
  // Matches the last "T" of the title and the number after it, so the title must be kept beyond
  // its first 5000 characters.
  EXPECT_EQ(search.filter(chats, "t199").size(), 1u);
}

TEST(ChatHistoryTest, HeadingsCountCalendarDays) {
  // Twenty minutes past midnight, so a chat 25 minutes old already belongs to yesterday; counting
  // in spans of 24 hours would fail here.
  const Date now = day(2026, 7, 15, 0, 20);
  struct Case {
    Date updated;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {day(2026, 7, 15, 0, 5), "Today"},
      {day(2026, 7, 14, 23, 55), "Yesterday"},  // ten minutes apart
      {day(2026, 7, 20), "Today"},              // the future
      {day(2026, 7, 13, 0, 0), "Previous 7 Days"},
      {day(2026, 7, 9, 23, 59), "Previous 7 Days"},  // 6 days
      {day(2026, 7, 8, 0, 1), "Previous 30 Days"},   // 7 days
      {day(2026, 6, 16), "Previous 30 Days"},        // 29 days
      {day(2026, 6, 15), "June 2026"},               // 30 days
      {day(2025, 6, 15), "June 2025"},
      {day(1999, 12, 31), "December 1999"},
  };
  for (const Case& c : cases) {
    std::vector<AssistantChat> one = {chat("c", {}, c.updated)};
    auto groups = ChatHistory::groups({&one[0]}, now, kCalendar);
    // Stops the test before groups[0] is read from an empty result.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].title, c.expected) << c.updated.secondsSince1970;
  }
}

TEST(ChatHistoryTest, GroupsKeepTheOrderOfTheirFirstChat) {
  const Date now = day(2026, 7, 15);
  // Today's chats "a" and "c" have "b" between them, and "d" and "f" have "e" between them, so
  // grouping only neighbours would give six groups instead of four.
  const std::vector<AssistantChat> chats = {
      chat("a", {}, day(2026, 7, 15, 9)),  chat("b", {}, day(2026, 7, 14)), chat("c", {}, day(2026, 7, 15, 8)),
      chat("d", {}, day(2026, 5, 1)),      chat("e", {}, day(2025, 5, 1)),  chat("f", {}, day(2026, 5, 2)),
  };
  // These pointers refer to elements of chats, which is not changed while they are used.
  std::vector<const AssistantChat*> all;
  for (const auto& c : chats) all.push_back(&c);
  std::vector<std::pair<std::string, std::vector<std::string>>> got;
  for (const auto& group : ChatHistory::groups(all, now, kCalendar)) got.emplace_back(group.title, titles(group.chats));
  // "e" is from the same month as "d" but a year earlier; the year in the heading keeps them
  // apart.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"Today", {"a", "c"}}, {"Yesterday", {"b"}}, {"May 2026", {"d", "f"}}, {"May 2025", {"e"}}};
  EXPECT_EQ(got, expected);
}

TEST(ChatHistoryTest, RowDatesAndEmptyTexts) {
  const Date now = day(2026, 7, 15, 10);
  EXPECT_EQ(ChatHistory::rowDate(day(2026, 7, 15, 9, 5), now, kCalendar), "09:05");
  EXPECT_EQ(ChatHistory::rowDate(day(2026, 7, 14, 22, 30), now, kCalendar), "22:30");  // yesterday: the time
  // Three days back shows the weekday alone.
  EXPECT_EQ(ChatHistory::rowDate(day(2026, 7, 12, 9), now, kCalendar), "Sun");
  // A date in an earlier year is written out with its year.
  EXPECT_EQ(ChatHistory::rowDate(day(2025, 3, 4, 9), now, kCalendar), "4 Mar 2025");
  // The flag tells whether any chats are stored, not whether any match.
  EXPECT_EQ(ChatHistory::emptyTitle(true), "No chats match");
  EXPECT_EQ(ChatHistory::emptyTitle(false), "No chats yet");
}

}  // namespace
}  // namespace quillmere
