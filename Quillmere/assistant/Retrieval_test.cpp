/*
 * Checks the two text parsers with tables of inputs, then runs retrieval against a small mailbox
 * built by the RetrievalTest fixture. Message ages are set in days before a fixed now, so each row
 * falls on a known side of the recipes' windows. Expected lists hold thread keys in order, which
 * makes them sensitive to the order of the picking steps as well as to their content.
 */
#include "assistant/Retrieval.h"

#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere::AssistantRules {
namespace {

using quillmere::testing::addTestMessage;

// Fixed, so that ages do not drift with the real clock.
constexpr double kNow = 1'800'000'000;
constexpr double kDay = 86400;

TEST(AssistantRetrieval, DateSpans) {
  // "1234 days" gives 34 because the pattern takes at most two digits and may start inside a
  // number. "weekly digest" has no amount and gets its 7 from the plain search for "week".
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"the last 3 days", 3},
      {"a couple of weeks", 14},
      {"this month", 30},
      {"yesterday", 2},
      {"anything today?", 1},
      {"last week", 7},
      {"in the last 10 days", 10},
      {"past 12months", 360},
      {"few days", 3},
      {"an day", 1},
      {"seven weeks", 49},
      {"2 of days", 2},
      {"1234 days", 34},
      {"\xD9\xA3 days", 1},  // an Arabic-Indic three is a digit but no decimal integer here
      {"who are you", std::nullopt},
      {"", std::nullopt},
      {"weekly digest", 7},
  };
  for (const auto& [text, days] : cases) EXPECT_EQ(parseDateSpan(text), days) << text;
}

TEST(AssistantRetrieval, Keywords) {
  // In the invoice row, "Ünal" and "tickets" are missing because four words were already found.
  // "..." trims to nothing and gives no word.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"What's new?", {}},
      {"Anything from last week?", {}},
      {"Emails about the invoice from last week", {"invoice"}},
      {"Mail about the q3-report draft", {"q3-report", "draft"}},
      {"Did anna@example.com write about example.org.?", {"anna@example.com", "write", "example.org"}},
      {"Anything in the last 10 days?", {}},
      {"Invoice invoice INVOICE receipts from Zoë, Åsa and Ünal; tickets", {"invoice", "receipts", "zoë", "åsa"}},
      {"--hello-- ...", {"hello"}},
      {"thanks", {"thanks"}},
      {"who are you", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(keywords(text), expected) << text;
}

class RetrievalTest : public ::testing::Test {
 protected:
  // Ages lie on both sides of the windows of 3, 7, 14 and 30 days. p5, at 20 days, misses the
  // 14-day pick, and u5, at 40, is outside them all. s1 is read but starred, and w1 exists only in
  // the sent folder, so inbox lists don't show it.
  RetrievalTest() {
    quillmere::testing::addTestAccount(store, "a", "me@a.org");
    person("p1", 0.5, true, "Dinner plans");
    person("p2", 2, false, "Invoice 4411 for March");
    person("p3", 5, true, "Trip photos");
    person("p4", 10, true, "Old question");
    person("p5", 20, true, "Very old");
    update("u1", 0.2, true, "Weekly digest");
    update("u2", 0.8, false, "Your receipt");
    update("u3", 3.5, true, "Sale ends");
    update("u4", 6, true, "Invoice available");
    update("u5", 40, false, "Ancient newsletter");
    addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = "s1", .subject = "Contract",
                           .fromEmail = "bob@x.org", .date = kNow - 12 * kDay, .seen = true, .flagged = true});
    addTestMessage(store, {.accountID = "a", .folderID = sent, .threadKey = "w1", .subject = "Question for you",
                           .fromEmail = "me@a.org", .date = kNow - 1 * kDay, .seen = true});
  }

  void person(const std::string& key, double daysAgo, bool unread, const std::string& subject) {
    addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = key, .subject = subject, .fromEmail = "ann@x.org",
                           .date = kNow - daysAgo * kDay, .seen = !unread});
  }
  // Differs from person() in the sender and the automated mark; the tests expect these rows among
  // the updates and not in the people set.
  void update(const std::string& key, double daysAgo, bool unread, const std::string& subject) {
    addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = key, .subject = subject,
                           .fromEmail = "news@shop.example", .date = kNow - daysAgo * kDay, .seen = !unread, .automated = true});
  }

  // The default limit is above the fixture's 12 conversations, so it cuts nothing unless a test
  // adds more.
  std::vector<std::string> keys(std::string_view question, int limit = 24) {
    auto result = retrieveThreads(question, store, limit, Date::fromUnix(kNow), calendar);
    std::vector<std::string> keys;
    for (const auto& thread : result.sources) keys.push_back(thread.threadKey);
    return keys;
  }

  Store store{std::nullopt};
  Calendar calendar{"UTC", Calendar::kMonday, "en_US"};
  // Initialised from store, so it must be declared after it. Both folders exist before the
  // constructor's body adds messages.
  std::int64_t inbox = quillmere::testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t sent = quillmere::testing::addTestFolder(store, "a", "Sent", FolderRole::sent);
};

TEST_F(RetrievalTest, SampleQuestionsPickByTheirRecipe) {
  // Unread people under 14 days give p1, p3 and p4; anything under 3 days adds u1, u2 and p2;
  // unread updates under 7 days add u3 and u4; then come the starred s1 and the older unread p5.
  // Ten picks are enough to skip the final fill, so u5 stays out.
  const std::vector<std::string> general = {"p1", "p3", "p4", "u1", "u2", "p2", "u3", "u4", "s1", "p5"};
  // p4 is exactly 10 days old and so is missing from "the last 10 days": an age must be below the
  // window.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      // Updates: people of the last day, every update of the last day, then the latest updates.
      {"Any newsletters today?", {"p1", "u1", "u2", "u3", "u4", "u5"}},
      // No span, no keyword: the general picks.
      {"What's new?", general},
      // A span without keywords: people of the span first, then everything of the span.
      {"Anything from last week?", {"p1", "p2", "p3", "u1", "u2", "u3", "u4"}},
      {"Anything in the last 10 days?", {"p1", "p2", "p3", "u1", "u2", "u3", "u4"}},
      // A keyword skips the span: its matches, then the general picks.
      {"Emails about the invoice from last week", {"p2", "u4", "p1", "p3", "p4", "u1", "u2", "u3", "s1", "p5"}},
      {"Who hasn't replied to me?", {"w1"}},
      {"Should I reply to the follow-up?", general},
  };
  for (const auto& [question, expected] : cases) EXPECT_EQ(keys(question), expected) << question;
}

TEST_F(RetrievalTest, PeopleSetAndLimit) {
  auto result = retrieveThreads("What's new?", store, 24, Date::fromUnix(kNow), calendar);
  EXPECT_EQ(*result.people, store.peopleThreadIDs());
  EXPECT_TRUE(result.people->count("a|p1"));
  EXPECT_FALSE(result.people->count("a|u1"));
  // The limit cuts the general list after its fourth row without changing the order.
  EXPECT_EQ(keys("What's new?", 4), (std::vector<std::string>{"p1", "p3", "p4", "u1"}));
}

TEST_F(RetrievalTest, ManyMatchesGiveExactlyTheLimitOnce) {
  // All 60 are under a day old, from 0.01 to 0.6 days, and every second one is unread.
  for (int i = 0; i < 60; ++i) person("many" + std::to_string(i), 0.01 * (i + 1), i % 2 == 0, "Invoice number " + std::to_string(i));
  for (const char* question : {"Anything from today?", "What's new?", "invoice", "Any newsletters today?"}) {
    auto result = retrieveThreads(question, store, 24, Date::fromUnix(kNow), calendar);
    std::set<std::string> ids;
    for (const auto& thread : result.sources) ids.insert(thread.id());
    EXPECT_EQ(ids.size(), result.sources.size()) << question;
    EXPECT_LE(result.sources.size(), 24u) << question;
    // Only this question must fill the limit: 10 people first, then 14 more from the list of
    // everything. The others may run out of rows in their smaller lists.
    if (std::string(question) == "Anything from today?") {
      EXPECT_EQ(result.sources.size(), 24u);
    }
  }
}

TEST_F(RetrievalTest, FailingReadsGiveNothing) {
  // With its table renamed, reading messages throws inside the store. This comes before the first
  // retrieval, so no earlier result can hide the failure.
  store.writer().write([](sql::Connection& c) { c.execute("ALTER TABLE message RENAME TO message_gone"); });
  auto result = retrieveThreads("What's new?", store, 24, Date::fromUnix(kNow), calendar);
  EXPECT_TRUE(result.sources.empty());
  EXPECT_TRUE(result.people->empty());
}

}  // namespace
}  // namespace quillmere::AssistantRules
