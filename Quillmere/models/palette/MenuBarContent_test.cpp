// The tray panel's rules: subtitle, counts, fresh codes, the tabs' lists,
// the "more" count, the stored tab, the row dates and the commands.
#include "models/palette/MenuBarContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "models/base/DateTexts.h"
#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;
using Tab = MenuBarContent::Tab;

TEST(MenuBarRulesTest, SubtitleAndCountTexts) {
  struct Case {
    int people, updates;
    const char* subtitle;
  };
  const Case cases[] = {
      {0, 0, "All caught up"},
      {3, 0, "3 from people"},
      {0, 1, "1 update"},
      {2, 5, "2 from people \u00B7 5 updates"},
      {1, 1, "1 from people \u00B7 1 update"},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuBarContent::subtitle(c.people, c.updates), c.subtitle);

  EXPECT_EQ(MenuBarContent::countText(999), "999");
  EXPECT_EQ(MenuBarContent::countText(1000), "999+");

  EXPECT_EQ(MenuBarContent::parseTab("updates"), Tab::updates);
  EXPECT_EQ(MenuBarContent::parseTab("all"), Tab::all);
  for (const char* odd : {"people", "", "All", "inbox", "\"all\""}) EXPECT_EQ(MenuBarContent::parseTab(odd), Tab::people);
}

ThreadSummary thread(const std::string& key, double date, const std::string& subject) {
  ThreadSummary summary;
  summary.accountID = "acct";
  summary.threadKey = key;
  summary.subject = subject;
  summary.date = Date::fromUnix(date);
  summary.isUnread = true;
  return summary;
}

TEST(MenuBarRulesTest, FreshCodesBecomeCardsAndLeaveTheLists) {
  const double now = 1'780'000'000;
  std::vector<ThreadSummary> latest = {
      thread("ahead", now + 30, "Your code is 111222"),
      thread("fresh", now - 19 * 60, "Your verification code: 333444"),
      thread("third", now - 60, "Sign-in code 555666"),
      thread("stale", now - 20 * 60, "Your code is 777888"),
      thread("plain", now - 10, "Lunch?"),
  };
  auto codes = MenuBarContent::codes(latest, Date::fromUnix(now));
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].thread.threadKey, "ahead");
  EXPECT_EQ(codes[0].code, "111222");
  EXPECT_EQ(codes[1].thread.threadKey, "fresh");

  // People are "third" and "plain"; the rest are updates.
  std::set<std::string> people = {"acct|third", "acct|plain"};
  auto keys = [](const std::vector<ThreadSummary>& threads) {
    std::vector<std::string> out;
    for (const auto& t : threads) out.push_back(t.threadKey);
    return out;
  };
  EXPECT_EQ(keys(MenuBarContent::threads(Tab::people, latest, people, codes)),
            (std::vector<std::string>{"third", "plain"}));
  EXPECT_EQ(keys(MenuBarContent::threads(Tab::updates, latest, people, codes)), std::vector<std::string>{"stale"});
  EXPECT_EQ(keys(MenuBarContent::threads(Tab::all, latest, people, codes)),
            (std::vector<std::string>{"third", "stale", "plain"}));
}

class MenuBarContentTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    content = std::make_unique<MenuBarContent>(model.get());
  }
  // Unread inbox conversations from people, a minute apart, newest first.
  void people(int n) {
    for (int i = 0; i < n; ++i)
      message(inbox, "p" + std::to_string(i), {.subject = "Hello " + std::to_string(i), .date = kNow - 60 * (i + 1)});
  }
  bool snapshotShows(size_t latest) {
    model->reload(false);
    return waitUntil([&] { return model->latestUnread().size() == latest; });
  }
  std::unique_ptr<MenuBarContent> content;
};

TEST_F(MenuBarContentTest, SixRowsThenTheRestInQuillmere) {
  people(8);
  ASSERT_TRUE(snapshotShows(8));
  EXPECT_EQ(content->rowsValue().size(), 6);
  EXPECT_EQ(content->moreCount(), 2);
  EXPECT_EQ(content->moreText(), "2 more in Quillmere");
  EXPECT_EQ(content->subtitleText(), "8 from people");
  auto tabs = content->tabsValue();
  EXPECT_EQ(tabs[0].toMap()["countText"], "8");
  EXPECT_EQ(tabs[1].toMap()["countText"], "");
  EXPECT_EQ(tabs[0].toMap()["selected"], true);

  // Updates: nothing, so its empty state.
  content->selectTab("updates");
  EXPECT_EQ(content->tab(), Tab::updates);
  EXPECT_TRUE(content->rowsValue().isEmpty());
  EXPECT_EQ(content->emptyText(), "No unread updates");
  EXPECT_EQ(content->emptySymbol(), "tray");
  EXPECT_EQ(content->moreCount(), 0);

  // A stored name that is no tab reads as People everywhere.
  setSetting("menuBarTab", "bogus");
  EXPECT_EQ(content->tab(), Tab::people);
  EXPECT_EQ(content->rowsValue().size(), 6);
  EXPECT_EQ(content->tabsValue()[0].toMap()["selected"], true);
}

TEST_F(MenuBarContentTest, ExactlySixRowsNeedNoMore) {
  people(6);
  ASSERT_TRUE(snapshotShows(6));
  EXPECT_EQ(content->moreCount(), 0);
  content->selectTab("all");
  EXPECT_EQ(content->rowsValue().size(), 6);
}

TEST_F(MenuBarContentTest, RowsShowTimesForTodayAndYesterdayElseTheRowDate) {
  // kNow is 21:26 in London; a sender's wrong clock can date mail ahead.
  struct Case {
    const char* key;
    double date;
    bool timeOnly;
  };
  const Case cases[] = {
      {"in three days", kNow + 3 * 86'400, false},
      {"tomorrow", kNow + 86'400, false},
      {"later today", kNow + 3600, true},
      {"earlier today", kNow - 3600, true},
      {"yesterday", kNow - 86'400, true},
      {"three days ago", kNow - 3 * 86'400, false},
  };
  for (const auto& c : cases) message(inbox, c.key, {.subject = c.key, .date = c.date});
  ASSERT_TRUE(snapshotShows(std::size(cases)));
  content->selectTab("all");
  auto rows = content->rowsValue();
  ASSERT_EQ(rows.size(), 6);
  const auto calendar = model->calendar();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto row = std::find_if(rows.begin(), rows.end(), [&](const QVariant& r) { return r.toMap()["subject"] == c.key; });
    ASSERT_NE(row, rows.end());
    const Date date = Date::fromUnix(c.date);
    EXPECT_EQ(row->toMap()["date"].toString().toStdString(),
              c.timeOnly ? formatTime(date, calendar) : formatRowDate(date, Date::fromUnix(kNow), calendar));
  }
  EXPECT_NE(formatTime(Date::fromUnix(kNow + 3 * 86'400), calendar),
            formatRowDate(Date::fromUnix(kNow + 3 * 86'400), Date::fromUnix(kNow), calendar));
  // One account: no account dot.
  EXPECT_EQ(rows[0].toMap()["accountColor"], -1);
}

TEST_F(MenuBarContentTest, CommandsActThroughTheModel) {
  people(2);
  message(inbox, "code", {.subject = "Your code is 246810", .date = kNow - 30});
  ASSERT_TRUE(snapshotShows(3));
  ASSERT_EQ(content->codesValue().size(), 1);
  EXPECT_EQ(content->codesValue()[0].toMap()["accessibleText"], "Sign-in code from Someone: 246810");

  content->copyCode("acct|code");
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"246810"});

  int opened = 0;
  QObject::connect(content.get(), &MenuBarContent::mainWindowRequested, [&] { ++opened; });
  content->markRead("acct|p0");
  ASSERT_TRUE(waitUntil([&] { return model->latestUnread().size() == 2; }));
  content->archive("acct|p1");
  EXPECT_EQ(model->toast()->message, "Archived");
  EXPECT_EQ(opened, 0);

  content->selectTab("updates");
  content->showMore();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(model->inboxSplit(), InboxSplit::updates);
  content->selectTab("all");
  content->showMore();
  EXPECT_EQ(model->inboxSplit(), InboxSplit::updates);
}

}  // namespace
}  // namespace quillmere
