// The brief with a hand-run clock, the greeting's hours, triage and the
// view requests.
#include <gtest/gtest.h>

#include "models/base/Background.h"
#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::AppModelFixture;
using testing::TestMessage;
using testing::waitUntil;

class BriefTest : public AppModelFixture {
 protected:
  Brief refreshed() {
    int before = briefs;
    model->refreshBrief();
    EXPECT_TRUE(waitUntil([&] { return briefs > before; }));
    return model->brief();
  }
  void SetUp() override {
    AppModelFixture::SetUp();
    QObject::connect(model.get(), &AppModel::briefChanged, [this] { ++briefs; });
  }
  int briefs = 0;
};

TEST_F(BriefTest, NeedsYouCodesAndSnoozes) {
  EXPECT_FALSE(model->brief().isLoaded);
  for (int i = 0; i < 7; ++i) message(inbox, "p" + std::to_string(i), {.date = kNow - 3000 - i});
  message(inbox, "read", {.date = kNow - 10, .seen = true});
  message(inbox, "fresh", {.subject = "Your verification code is 123456", .date = kNow - 1199, .seen = true});
  message(inbox, "stale", {.subject = "Your verification code is 654321", .date = kNow - 1200, .seen = true});
  auto snoozed = message(inbox, "later", {.date = kNow - 5000, .seen = true, .snoozedUntil = kNow + 600});
  (void)snoozed;

  Brief brief = refreshed();
  EXPECT_TRUE(brief.isLoaded);
  EXPECT_EQ(brief.needsYouCount, 7);
  ASSERT_EQ(brief.needsYou.size(), 4u);
  EXPECT_EQ(brief.needsYou[0].threadKey, "p0");
  ASSERT_EQ(brief.codes.size(), 1u);
  EXPECT_EQ(brief.codes[0].code, "123456");
  EXPECT_EQ(brief.codes[0].id(), "acct|fresh");
  EXPECT_EQ(brief.nextSnooze, Date::fromUnix(kNow + 600));
  EXPECT_EQ(brief.waitingCount, 0);

  // The same brief again is not assigned again.
  int before = briefs;
  model->refreshBrief();
  testing::processEventsFor(300ms);
  EXPECT_EQ(briefs, before);

  // Sixty unread people conversations count as fifty.
  for (int i = 7; i < 60; ++i)
    message(inbox, "p" + std::to_string(i), {.fromEmail = "p" + std::to_string(i) + "@example.com", .date = kNow - 4000 - i});
  EXPECT_EQ(refreshed().needsYouCount, 50);
}

// A start holds the brief until the window's first frame: asked for
// meanwhile (the Today view, each snapshot), it is computed once, after.
TEST_F(BriefTest, AHeldBriefIsComputedOnceReleased) {
  message(inbox, "p0", {.date = kNow - 3000});
  model->holdUnseenWork();
  model->refreshBrief();
  model->refreshBrief();
  testing::processEventsFor(300ms);
  EXPECT_FALSE(model->brief().isLoaded);
  EXPECT_EQ(briefs, 0);

  model->releaseUnseenWork();
  ASSERT_TRUE(waitUntil([&] { return briefs == 1; }));
  EXPECT_EQ(model->brief().needsYouCount, 1);
  model->releaseUnseenWork();  // a second release asks for nothing more
  testing::processEventsFor(300ms);
  EXPECT_EQ(briefs, 1);
}

TEST_F(BriefTest, GreetingFollowsTheHour) {
  auto calendar = model->calendar();
  Date midnight = *calendar.adding(Calendar::Unit::day, 1, calendar.startOfDay(model->now()));
  struct Case {
    double minutes;  // after midnight, ascending
    const char* greeting;
  };
  const Case cases[] = {{4 * 60 + 59, "Good evening"},   {5 * 60, "Good morning"},   {11 * 60 + 59, "Good morning"},
                        {12 * 60, "Good afternoon"},     {16 * 60 + 59, "Good afternoon"}, {17 * 60, "Good evening"}};
  for (const auto& c : cases) {
    timers->advance(midnight.secondsSince1970 + c.minutes * 60 - timers->now().secondsSince1970);
    EXPECT_EQ(model->greeting(), c.greeting) << c.minutes;
  }
  model->saveAccount(Account::make("acct", "acct", "me@example.com", "  Ann Lee", Provider::imap, 0, "imap.test", 993,
                                   ConnectionSecurity::tls, "smtp.test", 465, ConnectionSecurity::tls, std::nullopt,
                                   AuthKind::password, ""));
  EXPECT_EQ(model->greeting(), "Good evening, Ann");
}

TEST_F(BriefTest, TriageStartsOnTheSelectionOrTheFirstUnread) {
  model->startTriage();
  EXPECT_EQ(model->toast()->message, "Nothing to go through here.");
  EXPECT_FALSE(model->isTriaging());

  message(inbox, "a", {.date = kNow - 10, .seen = true});
  message(inbox, "b", {.date = kNow - 20});
  message(inbox, "c", {.date = kNow - 30});
  message(inbox, "d", {.date = kNow - 40, .seen = true});
  ASSERT_TRUE(reloadAndWait(4));
  model->setShowsAssistant(true);
  model->setShowsThreadAssistant(true);
  model->startTriage();
  EXPECT_TRUE(model->isTriaging());
  EXPECT_FALSE(model->showsAssistant());
  EXPECT_FALSE(model->showsThreadAssistant());
  EXPECT_EQ(model->selectedThreadID(), "acct|b");
  EXPECT_EQ(model->triageStartCount(), 4);

  model->setSelectedThreadID("acct|c");
  model->startTriage();
  EXPECT_EQ(model->selectedThreadID(), "acct|c");
  model->archive("acct", "a");
  model->archive("acct", "b");
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 2; }));
  EXPECT_EQ(model->triageStartCount(), 4);  // the start's count, not what is left

  model->requestSearchFocus();
  EXPECT_FALSE(model->isTriaging());
  EXPECT_EQ(model->searchFocusRequest(), 1);
}

TEST_F(BriefTest, SummaryWaitsForTheSidePanelsToClose) {
  model->requestSummary();  // nothing open
  EXPECT_EQ(model->summarizeRequest(), 0);
  message(inbox, "a");
  ASSERT_TRUE(reloadAndWait(1));
  model->setSelectedThreadID("acct|a");
  ASSERT_TRUE(model->openThread());
  model->requestSummary();
  EXPECT_EQ(model->summarizeRequest(), 1);
  model->setShowsSubscriptions(true);
  model->requestSummary();
  EXPECT_FALSE(model->showsSubscriptions());
  EXPECT_EQ(model->summarizeRequest(), 1);
  timers->advance(0.049);
  EXPECT_EQ(model->summarizeRequest(), 1);
  timers->advance(0.001);
  EXPECT_EQ(model->summarizeRequest(), 2);
}

}  // namespace
}  // namespace quillmere
