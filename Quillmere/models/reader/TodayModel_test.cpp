// The Today screen's model over a real application model with a hand-run
// clock: the sentence, the sections and their rows, the date texts, when a
// brief is asked for, the one fade, and a store that cannot be read.
#include <gtest/gtest.h>

#include "models/reader/TodayModel.h"
#include "models/reader/TodayTexts.h"
#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::AppModelFixture;
using testing::waitUntil;

TEST(TodayTexts, SentenceIsMadeFromTheTwoCounts) {
  struct Case {
    int people, updates;
    const char* sentence;
  };
  const Case cases[] = {
      {0, 0, "You're all caught up. Nothing needs you right now."},
      {1, 0, "One conversation from a person needs you. Everything else is read."},
      {0, 1, "No one is waiting on you. One update is unread, whenever you like."},
      {0, 4, "No one is waiting on you. 4 updates are unread, whenever you like."},
      {1, 1, "One conversation from a person needs you, and one update is unread."},
      {12, 3, "12 conversations from people need you, and 3 updates are unread."},
      {50, 1234, "50 conversations from people need you, and 1234 updates are unread."},
  };
  for (const auto& c : cases) EXPECT_EQ(TodayTexts::briefSentence(c.people, c.updates), c.sentence) << c.people << "/" << c.updates;
}

TEST(TodayTexts, DateLineIsTheLocalesDayInItsCapitals) {
  const Date monday = Date::fromUnix(1'780'315'200);  // 1 June 2026, 12:00 UTC
  struct Case {
    const char* zone;
    const char* locale;
    const char* line;
  };
  const Case cases[] = {
      {"Europe/London", "en_GB", "MONDAY, 1 JUNE"},
      {"America/New_York", "en_US", "MONDAY, JUNE 1"},
      // Turkish capitals keep the dot of i.
      {"Europe/Istanbul", "tr_TR", "1 HAZİRAN PAZARTESİ"},
      // The day is the calendar's: two in the morning, Tuesday, on Kiritimati.
      {"Pacific/Honolulu", "en_GB", "MONDAY, 1 JUNE"},
      {"Pacific/Kiritimati", "en_GB", "TUESDAY, 2 JUNE"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TodayTexts::dateLine(monday, Calendar(c.zone, 0, c.locale)), c.line) << c.locale << " " << c.zone;
}

class TodayModelTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    sent = testing::addTestFolder(store(), "acct", "Sent", FolderRole::sent);
    QObject::connect(model.get(), &AppModel::briefChanged, [this] { ++briefs; });
    today.setApp(model.get());
  }
  // Shows the screen and waits for the brief it asks for.
  void showAndWait() {
    int before = briefs;
    today.setShown(true);
    ASSERT_TRUE(waitUntil([&] { return briefs > before; }));
  }
  // A message the user sent in a conversation of its own.
  void sentMessage(const std::string& threadKey, const std::string& toJSON, double ago) {
    message(sent, threadKey,
            {.subject = "Re: " + threadKey, .fromName = "Me", .fromEmail = "me@example.com", .toJSON = toJSON,
             .date = kNow - ago, .seen = true});
  }
  static std::vector<std::string> titles(const std::vector<TodayRow>& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) texts.push_back(row.title + " / " + row.detail + " / " + row.date);
    return texts;
  }

  std::int64_t sent = 0;
  int briefs = 0;
  TodayModel today;
};

TEST_F(TodayModelTest, SectionsShowTheBriefsRowsAndCounts) {
  for (int i = 0; i < 7; ++i)
    message(inbox, "p" + std::to_string(i),
            {.subject = "Plans " + std::to_string(i), .fromName = "Person " + std::to_string(i),
             .fromEmail = "p" + std::to_string(i) + "@example.com", .date = kNow - 600 - i * 60});
  // A fresh code, and one 1200 seconds old that is no longer listed.
  message(inbox, "code", {.subject = "Your code is 482913", .fromName = "", .fromEmail = "no-reply@bank.example",
                          .date = kNow - 1199, .seen = true});
  message(inbox, "old-code", {.subject = "Your code is 111222", .date = kNow - 1200, .seen = true});
  sentMessage("dinner", R"([{"name":"Priya Shah","email":"priya@example.com"}])", 3600);
  sentMessage("quote", "[]", 7200);
  message(inbox, "later", {.date = kNow - 9000, .seen = true, .snoozedUntil = kNow + 600});
  ASSERT_NO_FATAL_FAILURE(showAndWait());

  EXPECT_EQ(today.needsYouCount(), 7);
  EXPECT_EQ(titles(today.rows(TodayModel::Section::needsYou)),
            (std::vector<std::string>{"Person 0 / Plans 0 / 21:16", "Person 1 / Plans 1 / 21:15",
                                      "Person 2 / Plans 2 / 21:14", "Person 3 / Plans 3 / 21:13"}));

  auto codes = today.rows(TodayModel::Section::codes);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].code, "482913");
  EXPECT_EQ(codes[0].title, "no-reply@bank.example");  // no name: the address

  // Waiting rows name the first recipient, else the sender; two listed,
  // two waiting: no "See all".
  auto waiting = today.rows(TodayModel::Section::waiting);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(titles(waiting)[0], "Priya Shah / Re: dinner / 20:26");
  EXPECT_EQ(waiting[0].address.email, "priya@example.com");
  EXPECT_EQ(waiting[1].address, waiting[1].thread.sender);
  EXPECT_EQ(waiting[1].title, waiting[1].thread.sender.displayName());
  EXPECT_EQ(today.waitingCount(), 2);
  EXPECT_FALSE(today.waitingSeeAll());

  EXPECT_EQ(today.snoozeLine(), "Snoozed mail comes back Today at 21:36.");
  EXPECT_EQ(today.sentence(), "7 conversations from people need you. Everything else is read.");

  // A third waiting conversation: still two rows, the count 3 and "See all",
  // which shows the waiting list.
  message(sent, "empty", {.subject = "", .fromEmail = "me@example.com", .date = kNow - 60, .seen = true});
  model->reload(false);
  ASSERT_TRUE(waitUntil([&] { return today.waitingCount() == 3; }));
  waiting = today.rows(TodayModel::Section::waiting);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].detail, "(no subject)");
  EXPECT_TRUE(today.waitingSeeAll());
  today.seeAllWaiting();
  EXPECT_EQ(model->mailbox(), Mailbox::waiting);
}

TEST_F(TodayModelTest, RowsActOnlyOnConversationsTheBriefStillLists) {
  message(inbox, "code", {.subject = "Your code is 482913", .date = kNow - 60});
  ASSERT_TRUE(reloadAndWait(1));
  ASSERT_NO_FATAL_FAILURE(showAndWait());
  EXPECT_TRUE(today.canStartTriage());

  today.copyCode("acct|code");
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"482913"});
  today.copyCode("acct|gone");
  today.open("acct|gone");
  EXPECT_EQ(desktop->copied.size(), 1u);
  EXPECT_FALSE(model->openThread());

  today.open("acct|code");
  ASSERT_TRUE(model->openThread());
  EXPECT_EQ(model->openThread()->id(), "acct|code");

  today.ask();
  EXPECT_TRUE(model->showsAssistant());
  today.startTriage();
  EXPECT_TRUE(model->isTriaging());
  EXPECT_FALSE(model->showsAssistant());
}

TEST_F(TodayModelTest, DatesFollowTheClockAcrossMidnight) {
  auto calendar = model->calendar();
  Date midnight = *calendar.adding(Calendar::Unit::day, 1, calendar.startOfDay(model->now()));
  // 23:55 on Thursday, 18:05 on Wednesday, and Monday morning.
  message(inbox, "late", {.subject = "Late", .fromEmail = "a@example.com", .date = midnight.secondsSince1970 - 300});
  message(inbox, "eve", {.subject = "Eve", .fromEmail = "b@example.com", .date = midnight.secondsSince1970 - 86400 - 21300});
  message(inbox, "mon", {.subject = "Mon", .fromEmail = "c@example.com", .date = midnight.secondsSince1970 - 4 * 86400 + 36000});
  timers->advance(midnight.secondsSince1970 - 120 - kNow);  // 23:58 on Thursday
  ASSERT_NO_FATAL_FAILURE(showAndWait());
  EXPECT_EQ(today.dateLine(), "THURSDAY, 28 MAY");
  // Today and yesterday show the time alone; three days back, the weekday.
  EXPECT_EQ(titles(today.rows(TodayModel::Section::needsYou)),
            (std::vector<std::string>{"Someone / Late / 23:55", "Someone / Eve / 18:05", "Someone / Mon / Mon"}));

  // Five minutes past midnight: Wednesday evening is now two days back.
  timers->advance(120 + 300);
  today.setShown(false);
  today.setShown(true);
  EXPECT_EQ(today.dateLine(), "FRIDAY, 29 MAY");
  EXPECT_EQ(titles(today.rows(TodayModel::Section::needsYou)),
            (std::vector<std::string>{"Someone / Late / 23:55", "Someone / Eve / Wed", "Someone / Mon / Mon"}));
}

TEST_F(TodayModelTest, ABriefIsAskedForWhenShownAndOnEveryNewSnapshotOrFilter) {
  testing::addTestAccount(store(), "other", "other@example.com");
  auto otherInbox = testing::addTestFolder(store(), "other", "INBOX", FolderRole::inbox);
  message(inbox, "a", {.fromEmail = "a@example.com"});
  ASSERT_TRUE(reloadAndWait(1));
  // Not shown: nothing is asked.
  testing::processEventsFor(200ms);
  EXPECT_FALSE(model->brief().isLoaded);

  ASSERT_NO_FATAL_FAILURE(showAndWait());
  EXPECT_EQ(model->brief().needsYouCount, 1);

  // A new snapshot while shown: the brief follows.
  message(inbox, "b", {.fromEmail = "b@example.com"});
  model->reload(false);
  ASSERT_TRUE(waitUntil([&] { return model->brief().needsYouCount == 2; }));

  // The account filter: the other account's conversation alone.
  message(otherInbox, "c", {.accountID = "other", .fromEmail = "c@example.com"});
  model->setAccountFilter(std::string("other"));
  ASSERT_TRUE(waitUntil([&] { return model->brief().needsYouCount == 1 && model->brief().needsYou[0].accountID == "other"; }));

  // An unchanged brief is not assigned again, however often it is asked for.
  testing::processEventsFor(200ms);
  int before = briefs;
  model->reload(false);
  today.setShown(false);
  today.setShown(true);
  testing::processEventsFor(300ms);
  EXPECT_EQ(briefs, before);

  // Left, the screen asks for nothing, but a brief already on its way still
  // lands in the model.
  model->setAccountFilter(std::nullopt);
  today.setShown(false);
  ASSERT_TRUE(waitUntil([&] { return model->brief().needsYouCount == 3; }));
  message(inbox, "d", {.fromEmail = "d@example.com"});
  model->reload(false);
  testing::processEventsFor(300ms);
  EXPECT_EQ(model->brief().needsYouCount, 3);
}

TEST_F(TodayModelTest, OnlyTheFirstBriefOfTheModelFadesIn) {
  EXPECT_TRUE(today.fadesIn());
  EXPECT_FALSE(today.isLoaded());
  EXPECT_EQ(today.sentence(), "You're all caught up. Nothing needs you right now.");
  ASSERT_NO_FATAL_FAILURE(showAndWait());
  EXPECT_TRUE(today.isLoaded());

  TodayModel again;
  again.setApp(model.get());
  EXPECT_FALSE(again.fadesIn());
  EXPECT_TRUE(again.isLoaded());
}

TEST_F(TodayModelTest, AStoreThatCannotBeReadGivesTheCaughtUpScreen) {
  message(inbox, "a", {.fromEmail = "a@example.com"});
  message(inbox, "code", {.subject = "Your code is 482913", .date = kNow - 60});
  message(inbox, "later", {.date = kNow - 9000, .seen = true, .snoozedUntil = kNow + 600});
  ASSERT_NO_FATAL_FAILURE(showAndWait());
  ASSERT_EQ(today.needsYouCount(), 2);

  store().writer().write([](sql::Connection& c) { c.run("DROP TABLE message"); });
  today.setShown(false);
  ASSERT_NO_FATAL_FAILURE(showAndWait());
  EXPECT_TRUE(today.isLoaded());
  EXPECT_EQ(today.sentence(), "You're all caught up. Nothing needs you right now.");
  for (auto section : {TodayModel::Section::codes, TodayModel::Section::needsYou, TodayModel::Section::waiting})
    EXPECT_TRUE(today.rows(section).empty());
  EXPECT_EQ(today.snoozeLine(), std::nullopt);
}

}  // namespace
}  // namespace quillmere
