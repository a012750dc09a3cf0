/*
 * Compares the exact text of basicAnswer() with a table of expected answers, then feeds it to
 * AssistantAnswer::parse() to show that the two agree on the format. Message ages are counted back
 * from one fixed time, which makes the sign-in code cases repeatable. A second table covers
 * isAboutMail().
 */
#include "assistant/BasicAnswer.h"

#include <gtest/gtest.h>

#include "text/AssistantAnswer.h"

namespace quillmere::AssistantRules {
namespace {

const Date kNow = Date::fromUnix(1'800'000'000);

// The account is "a" throughout, so the people sets name thread("3", ...) as "a|3".
ThreadSummary thread(std::string key, bool unread, std::string snippet = "", double minutesAgo = 600) {
  ThreadSummary t;
  t.accountID = "a";
  t.threadKey = std::move(key);
  t.sender = {"Sender " + t.threadKey, t.threadKey + "@x.org"};
  t.subject = "Subject " + t.threadKey;
  t.snippet = std::move(snippet);
  t.isUnread = unread;
  t.date = kNow.adding(-minutesAgo * 60);
  return t;
}

TEST(BasicAnswer, SummaryAndItemLines) {
  const std::string hint = " For full answers, download a model in Settings › AI.";
  struct Case {
    std::vector<ThreadSummary> sources;
    std::set<std::string> people;
    std::string expected;
  };
  // In the last case the same code is 5 and 25 minutes old: the first is live and urgent, the
  // second stale and fyi, although it is unread and from a person.
  const Case cases[] = {
      {{}, {}, "SUMMARY: Nothing matched. For answers to any question, download a model in Settings › AI."},
      {{thread("1", false), thread("2", false), thread("3", false)},
       {},
       "SUMMARY: Nothing unread right now; here's your latest mail." + hint + "\n1 | fyi | \n2 | fyi | \n3 | fyi | "},
      {{thread("1", true), thread("2", true)}, {}, "SUMMARY: 2 unread here, all newsletters and notifications." + hint + "\n1 | fyi | \n2 | fyi | "},
      // People mail present but read: the count of unread people mail is 0.
      {{thread("1", true), thread("2", true), thread("3", false)},
       {"a|3"},
       "SUMMARY: 2 unread here, 0 from people." + hint + "\n1 | fyi | \n2 | fyi | \n3 | read | From a person"},
      {{thread("1", true), thread("2", false, "Your verification code is 482913", 5),
        thread("3", true, "Your verification code is 482913", 25)},
       {"a|1", "a|3"},
       "SUMMARY: 2 unread here, 2 from people." + hint +
           "\n1 | reply | Unread, from a person\n2 | urgent | Code 482913\n3 | fyi | Old sign-in code, probably already used"},
  };
  for (const auto& c : cases) {
    std::string answer = basicAnswer(c.sources, c.people, kNow);
    EXPECT_EQ(answer, c.expected);
    // Read back, the first line is the summary and every other line an item with its own number.
    auto parsed = AssistantAnswer::parse(answer, c.sources, kNow);
    EXPECT_TRUE(parsed.isStructured);
    // Skips the 9 characters of "SUMMARY: " and stops before the first line break. Without a line
    // break, npos - 9 is still large enough to take the rest.
    EXPECT_EQ(parsed.summary, c.expected.substr(9, c.expected.find('\n') - 9));
    // Must end the test on a mismatch, as the loop below pairs items with sources by index.
    ASSERT_EQ(parsed.items.size(), c.sources.size());
    for (size_t i = 0; i < parsed.items.size(); ++i) EXPECT_EQ(parsed.items[i].number, static_cast<int>(i + 1));
  }
}

TEST(BasicAnswer, IsAboutMail) {
  // "thanks" and "zoë" contain none of the fragments, so they pass only through the later checks.
  const std::pair<const char*, bool> cases[] = {
      {"Any news?", true},          {"who are you", false},          {"thanks", true},
      {"Who are YOU?", false},      {"What happened in 3 days", true}, {"hi", false},
      {"SUMMARIZE it", true},       {"", false},                      {"is it ok", false},
      {"zoë", true},                {"ok?", false},                   {"re: hi", false},
  };
  for (const auto& [question, about] : cases) EXPECT_EQ(isAboutMail(question), about) << question;
}

}  // namespace
}  // namespace quillmere::AssistantRules
