/*
 * Checks the row texts against literal strings, then the copy pill that shows some of them. The
 * row tests build a conversation with `conversation`, change its fields between calls and ask
 * again, which works because the functions remember nothing. Times are measured from the fixed
 * `kTableNow` and `tableCalendar()`, so results don't depend on the day of the run. The pill does
 * hold state, so its test is one sequence in which the order of presses and clock advances
 * matters.
 */
#include "models/list/ThreadRowTexts.h"

#include <gtest/gtest.h>

#include "models/list/CodePillState.h"
#include "models/testing/ThreadTableTesting.h"
#include "tests/support/qt/ManualTimers.h"

namespace quillmere {
namespace {

using namespace ThreadRowTexts;
using testing::conversation;
using testing::kDay;
using testing::kTableNow;
using testing::tableCalendar;

TEST(ThreadRowTexts, NamesAndAvatarsWithRecipients) {
  struct Case {
    const char* name;
    const char* recipientsJSON;
    std::string text;
    std::string avatar;
  };
  // Recipients are stored as JSON text, so a cut-off array has to behave like an empty one: "No
  // recipients" for the name and the sender for the avatar. In the last case the first recipient's
  // empty name falls back to the address, followed by "+2" for the other two.
  const Case cases[] = {
      {"none", "[]", "No recipients", "sender@x.com"},
      {"undecodable", "[{\"name\":", "No recipients", "sender@x.com"},
      {"one", R"([{"name":"Ann","email":"ann@x.com"}])", "Ann", "ann@x.com"},
      {"three, the first nameless",
       R"([{"name":"","email":"first@x.com"},{"name":"B","email":"b@x.com"},{"name":"C","email":"c@x.com"}])",
       "first@x.com +2", "first@x.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadSummary thread = conversation("a", "sender@x.com", 0);
    // A name that differs from the address shows which of the two each function returns.
    thread.sender.name = "Sender";
    thread.recipientsJSON = c.recipientsJSON;
    EXPECT_EQ(nameText(thread, true), c.text);
    EXPECT_EQ(avatarAddress(thread, true).email, c.avatar);
    // With the flag off, the sender must come back whatever the recipients are, including the
    // undecodable ones.
    EXPECT_EQ(nameText(thread, false), "Sender");
    EXPECT_EQ(avatarAddress(thread, false).email, "sender@x.com");
  }
}

TEST(ThreadRowTexts, FallbacksCountsAndDates) {
  ThreadSummary thread = conversation("a", "nameless@x.com", 0);
  thread.subject.clear();
  thread.snippet.clear();
  EXPECT_EQ(nameText(thread, false), "nameless@x.com");
  EXPECT_EQ(subjectText(thread.subject), "(no subject)");
  EXPECT_EQ(snippetText(thread), " ");

  // Each tuple holds the message count, the regular text and the compact text. The first one is
  // spelled out so that the element type can be deduced; the rest can then be bare braces.
  for (auto [messages, regular, compact] : {std::tuple{1, "", ""}, {2, "2", ""}, {12, "12", ""}, {0, "", ""}}) {
    thread.messageCount = messages;
    EXPECT_EQ(countText(thread, false), regular);
    EXPECT_EQ(countText(thread, true), compact);
  }

  const Calendar calendar = tableCalendar();
  // Today and yesterday show the time alone; earlier days what formatRowDate gives.
  EXPECT_EQ(dateText(kTableNow.adding(-3600), kTableNow, calendar), "7:26\u202fPM");
  // `kTableNow` falls at 8:26 PM, so exactly one day back reads the same clock time. The escape in
  // the literal is a narrow no-break space, and an ordinary space would not match.
  EXPECT_EQ(dateText(kTableNow.adding(-kDay), kTableNow, calendar), "8:26\u202fPM");
  EXPECT_EQ(dateText(kTableNow.adding(-2 * kDay), kTableNow, calendar), "Tue");
  // A date ahead of now gets the month and day, not a weekday or a time.
  EXPECT_EQ(dateText(kTableNow.adding(30 * kDay), kTableNow, calendar), "Jun 27");
}

TEST(ThreadRowTexts, GlyphsAndHoverButtons) {
  ThreadSummary thread = conversation("a", "a@x.com", 0);
  EXPECT_TRUE(glyphs(thread, false).empty());
  // With all the flags on, the result fixes the order and the positional fields of each glyph
  // together.
  thread.hasAttachment = thread.isStarred = true;
  auto shown = glyphs(thread, true);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], (Glyph{"pin.fill", 9.5, false, false}));
  EXPECT_EQ(shown[1], (Glyph{"paperclip", 10.5, true, false}));
  EXPECT_EQ(shown[2], (Glyph{"star.fill", 10.5, false, true}));

  using Kind = CommandID;
  // Labels name what a press would do, not the present state: a starred, read thread offers
  // "Unstar" and "Mark as unread (U)". The tint, in contrast, follows the present state.
  auto buttons = hoverButtons(thread, false);  // starred, read
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0], (HoverButton{"archivebox", false, "Archive (E)", Kind::archive}));
  EXPECT_EQ(buttons[1], (HoverButton{"star.fill", true, "Unstar", Kind::toggleStar}));
  EXPECT_EQ(buttons[2], (HoverButton{"envelope.badge", false, "Mark as unread (U)", Kind::toggleUnread}));
  thread.isStarred = false;
  thread.isUnread = true;
  buttons = hoverButtons(thread, true);
  EXPECT_EQ(buttons[0], (HoverButton{"tray.and.arrow.down", false, "Move to Inbox", Kind::moveToInbox}));
  EXPECT_EQ(buttons[1], (HoverButton{"star", false, "Star (S)", Kind::toggleStar}));
  EXPECT_EQ(buttons[2], (HoverButton{"envelope.open", false, "Mark as read (U)", Kind::toggleUnread}));
}

TEST(ThreadRowTexts, CodesOnlyUnderTheirAge) {
  ThreadSummary thread = conversation("a", "no-reply@x.com", 0);
  thread.subject = "Your sign-in code is 481 902";
  // 11 hours are 39600 seconds, below the 43200 limit; the 13 hours tried next are 46800, above
  // it. The code comes back with the space it has in the subject.
  thread.date = kTableNow.adding(-11 * 3600);
  EXPECT_EQ(code(thread, kTableNow), "481 902");
  thread.date = kTableNow.adding(-13 * 3600);
  EXPECT_EQ(code(thread, kTableNow), std::nullopt);
  // One second inside the limit, then exactly on it, to pin the `>=` in `code`.
  thread.date = kTableNow.adding(-kCodeAge + 1);
  EXPECT_TRUE(code(thread, kTableNow));
  thread.date = kTableNow.adding(-kCodeAge);
  EXPECT_FALSE(code(thread, kTableNow));
  thread.date = kTableNow.adding(kDay);  // from the future
  EXPECT_TRUE(code(thread, kTableNow));
  // The date still passes the age check here, so the missing result comes from the search of the
  // texts.
  thread.subject = "Lunch?";
  EXPECT_FALSE(code(thread, kTableNow));
}

TEST(ThreadRowTexts, BadgesAccessibilityAndBundles) {
  EXPECT_EQ(badgeHelp("Work"), "Work");
  EXPECT_EQ(badgeAccessibleLabel("Work"), "In Work");
  EXPECT_EQ(badgeHelp(std::nullopt), "");
  EXPECT_EQ(badgeAccessibleLabel(std::nullopt), "");
  EXPECT_EQ(codeHelp(false), "Copy code");
  EXPECT_EQ(codeHelp(true), "Copied");
  EXPECT_EQ(codeAccessibleLabel("123456", false), "Copy code 123456");
  EXPECT_EQ(codeAccessibleLabel("123456", true), "Code copied");

  // The sender has no name, so the label starts with the address. The spoken date is "Tue", the
  // same as `dateText` gives for two days back.
  ThreadSummary thread = conversation("a", "ann@x.com", 2);
  thread.subject = "Plans";
  EXPECT_EQ(accessibleLabel(thread, kTableNow, tableCalendar()), "ann@x.com, Plans, Tue");
  EXPECT_EQ(accessibleValue(thread), "");
  thread.isUnread = thread.hasAttachment = true;
  EXPECT_EQ(accessibleValue(thread), "Unread, Has attachment");
  // Starred was set last but is read second, since the order is fixed by `accessibleValue`.
  thread.isStarred = true;
  EXPECT_EQ(accessibleValue(thread), "Unread, Starred, Has attachment");

  std::vector<ThreadSummary> five;
  // The vector is filled completely before its addresses are taken below, because growth could
  // move the elements and leave the bundle with dangling pointers.
  for (int i = 0; i < 5; ++i) five.push_back(conversation(std::to_string(i), "news@shop.com", 0));
  five[1].isUnread = five[3].isUnread = true;
  ThreadTable::Bundle bundle{"Today|news@shop.com", {"", "news@shop.com"}, {}, false};
  for (const auto& each : five) bundle.threads.push_back(&each);
  EXPECT_EQ(unreadCount(bundle), 2);
  EXPECT_EQ(bundleSummary(bundle), "2 new \u00B7 4 more from news@shop.com");
  EXPECT_EQ(bundleArchiveHelp(bundle), "Archive all 5 from news@shop.com");
  EXPECT_EQ(bundleAccessibleLabel(bundle), "5 conversations from news@shop.com");
  EXPECT_EQ(bundleAccessibleValue(bundle), "Collapsed");
  // The bundle points at these same threads, so clearing the flags here changes its next summary:
  // the "new" part disappears and "4 more" stays.
  five[1].isUnread = five[3].isUnread = false;
  bundle.sender.name = "Shop";
  bundle.isExpanded = true;
  EXPECT_EQ(bundleSummary(bundle), "4 more from Shop");
  EXPECT_EQ(bundleAccessibleValue(bundle), "Expanded");
}

TEST(CodePillState, EveryPressResetsOnItsOwn) {
  // The test and the pill share one timer object, so time passes for the pill only when `advance`
  // is called.
  auto timers = std::make_shared<testing::ManualTimers>(kTableNow);
  CodePillState pill(timers);
  pill.setCode("481902");
  EXPECT_EQ(pill.help(), "Copy code");
  pill.press();
  EXPECT_TRUE(pill.copied());
  EXPECT_EQ(pill.help(), "Copied");
  EXPECT_EQ(pill.accessibleLabel(), "Code copied");
  timers->advance(1.0);
  // This press does not put off the reset of the first one, which is what the next advance shows.
  pill.press();  // a second press one second later
  EXPECT_TRUE(pill.copied());
  timers->advance(0.7);  // 1.6 s after the first press: its reset turns the pill back
  EXPECT_FALSE(pill.copied());
  EXPECT_EQ(pill.accessibleLabel(), "Copy code 481902");
  // The clock now stands 2.7 s after the first press and 1.7 s after the second.
  timers->advance(1.0);  // the second reset finds it already back
  EXPECT_FALSE(pill.copied());

  // A pill reused for another code starts afresh.
  pill.press();
  // The copied state must go at once, before any time passes, or the new code would be shown as
  // already copied.
  pill.setCode("777111");
  EXPECT_FALSE(pill.copied());
  // Long enough for a reset from the last press to have come due; the new code must remain
  // uncopied.
  timers->advance(2);
  EXPECT_FALSE(pill.copied());
}

}  // namespace
}  // namespace quillmere
