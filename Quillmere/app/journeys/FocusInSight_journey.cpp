// What Tab reaches scrolls into sight, in every view that scrolls: the rows
// of a conversation longer than the reader (above its reply bar, not under
// it), the Today screen's rows below its fold and the sidebar's rows above
// its footer, forwards and back, on a large screen and a netbook's.
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/journeys/Journey.h"
#include "models/testing/ServerAccountTesting.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class FocusInSightJourney : public Journey {
 protected:
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }

  static long stopsNamed(const std::vector<std::string>& path, const std::string& name) {
    return std::count(path.begin(), path.end(), name);
  }

  // A conversation of `count` messages Amanda wrote, all read, so that
  // only the newest opens expanded and every other is a row of its own.
  static std::vector<std::string> conversation(int count) {
    std::vector<std::string> messages;
    for (int n = 1; n <= count; ++n) {
      std::ostringstream m;
      m << "From: Amanda Reyes <amanda@example.com>\r\nTo: Alice <alice@example.com>\r\n"
        << "Subject: " << (n == 1 ? "" : "Re: ") << "Quarterly plan\r\n"
        << "Date: Sat, 12 Dec 2026 " << (8 + n / 60) << ":" << (n % 60 < 10 ? "0" : "") << n % 60 << ":00 +0000\r\n"
        << "Message-ID: <plan-" << n << "@example.com>\r\n";
      if (n > 1) m << "In-Reply-To: <plan-" << n - 1 << "@example.com>\r\nReferences: <plan-1@example.com>\r\n";
      m << "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPart " << n << " of the plan.\r\n";
      messages.push_back(m.str());
    }
    return messages;
  }

  // Opens a conversation of `count` messages with the window at `size`,
  // then walks it by Tab from the list down to the reply bar and back by
  // Shift+Tab to the reader's toolbar: every row is a stop on the way,
  // seen whole above the bar.
  void walkConversation(int count, std::optional<QSize> size = std::nullopt) {
    ASSERT_NO_FATAL_FAILURE(start({message(100, "Ben Ode <ben@example.com>", "Flight details")}));
    if (size) {
      window()->resize(*size);
      ASSERT_TRUE(waitFor([&] { return window()->size() == *size; }, 5s)) << "the window stayed at "
                                                                           << window()->width() << "x"
                                                                           << window()->height();
    }
    dovecot().seed("alice", "INBOX", conversation(count), "\\Seen");
    model().engine()->nudge(kServerAccountID, false);
    ASSERT_TRUE(waitFor([&] { return model().threads().size() == 2; }, 30s));
    click(tableRow("Quarterly plan"));
    ASSERT_TRUE(waitFor([&] { return openSubject().find("Quarterly plan") != std::string::npos && inList(); }));
    ASSERT_TRUE(item(QStringLiteral("messageCollapsed"), 10s)) << "the conversation shows no row";
    QQuickItem* column = item(QStringLiteral("conversationColumn"));
    ASSERT_TRUE(column);
    ASSERT_GT(column->property("contentHeight").toDouble(), column->height()) << "the conversation fits the reader";

    const std::vector<std::string> down = keyTo("Tab", "replyBar", count + 40);
    EXPECT_EQ(stopsNamed(down, "messageCollapsed"), count - 1) << "down:" << joined(down);
    const std::vector<std::string> up = keyTo("shift+Tab", "moreMenuButton", count + 40);
    EXPECT_EQ(stopsNamed(up, "messageCollapsed"), count - 1) << "up:" << joined(up);
  }
};

TEST_F(FocusInSightJourney, TabWalksALongConversationAboveItsReplyBar) { walkConversation(25, QSize(1920, 1080)); }

// Runs on a 1024x600 screen (QUILLMERE_TEST_SCREEN, as CTest sets it).
class NetbookScreenFocusInSightJourney : public FocusInSightJourney {
 protected:
  void SetUp() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->size() != QSize(1024, 600)) GTEST_SKIP() << "runs on a 1024x600 screen";
  }
};

TEST_F(NetbookScreenFocusInSightJourney, TabWalksALongConversationAboveItsReplyBar) { walkConversation(19); }

// Today, with nothing selected: Tab goes from its buttons down the rows of
// mail from people, to "See all" and the rows of what Alice waits on, all
// below the fold, and Shift+Tab back up; the page follows each.
TEST_F(NetbookScreenFocusInSightJourney, TodayFollowsTabBelowItsFold) {
  std::vector<std::string> people;
  for (int n = 1; n <= 5; ++n)
    people.push_back(message(n, "Person " + std::to_string(n) + " <person" + std::to_string(n) + "@example.com>",
                             "Question " + std::to_string(n)));
  std::vector<std::string> sent;
  for (int n = 1; n <= 4; ++n)
    sent.push_back(message(10 + n, "Alice <alice@example.com>", "Waiting on answer " + std::to_string(n)));
  // In Sent before the first sync, which reads it with the inbox.
  ASSERT_NO_FATAL_FAILURE(
      start(people, [&](Account&, AppModel::Options&) { dovecot().seed("alice", "Sent", sent, "\\Seen"); }));
  QQuickItem* seeAll = item(QStringLiteral("seeAllButton"), 30s);
  ASSERT_TRUE(seeAll) << "Today shows no \"See all\"";
  QQuickItem* page = item(QStringLiteral("todayView"));
  ASSERT_TRUE(page);
  // Below the fold once the rows of mail from people above it are in.
  ASSERT_TRUE(waitFor([&] { return seeAll->mapToItem(page, QPointF(0, seeAll->height())).y() > page->height(); }))
      << "\"See all\" is above the fold";

  const std::vector<std::string> down = keyTo("Tab", "seeAllButton");
  EXPECT_EQ(stopsNamed(down, "briefRowButton"), 4) << "down:" << joined(down);
  // Then the two rows of what Alice waits on, the last at the page's end.
  for (int row = 0; row < 2; ++row) {
    key("Tab");
    std::string unseen;
    EXPECT_EQ(focusedName(), "briefRowButton");
    EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen()).empty(); }, 2s)) << unseen;
  }
  const std::vector<std::string> up = keyTo("shift+Tab", "startTriageButton");
  EXPECT_EQ(stopsNamed(up, "briefRowButton"), 5) << "up:" << joined(up);
}

// The sidebar of two accounts is taller than a netbook's window: Shift+Tab
// from the list goes up its rows from the last, over the footer, and Tab
// comes back down, the list scrolling to each row above the footer.
TEST_F(NetbookScreenFocusInSightJourney, TheSidebarFollowsTabAboveItsFooter) {
  ASSERT_NO_FATAL_FAILURE(start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")},
                                [&](Account&, AppModel::Options& options) {
                                  storeAccount(*options.directory,
                                               Account::make("bob", "Bob", "bob@example.com", "Bob Example",
                                                             Provider::imap, 1, Dovecot::kHost, dovecot().imapsPort(),
                                                             ConnectionSecurity::tls, Dovecot::kHost, smtp().port(),
                                                             ConnectionSecurity::startTLS, "bob", AuthKind::password,
                                                             ""),
                                               "bob-password");
                                }));
  ASSERT_TRUE(waitFor([&] { return model().accounts().size() == 2; }, 10s));
  QQuickItem* list = item(QStringLiteral("sidebarList"));
  ASSERT_TRUE(list);
  ASSERT_TRUE(waitFor([&] { return list->property("contentHeight").toDouble() > list->height(); }, 10s))
      << "the sidebar fits the window";
  click(tableRow("Lunch on Friday"));
  ASSERT_TRUE(waitFor([&] { return inList(); }));

  const std::vector<std::string> up = keyTo("shift+Tab", "newMessage", 60);
  const std::vector<std::string> down = keyTo("Tab", "threadTable", 60);
  EXPECT_GE(up.size(), 10u) << "up:" << joined(up);
  EXPECT_EQ(up.size(), down.size()) << "up:" << joined(up) << "\ndown:" << joined(down);
}

}  // namespace
}  // namespace quillmere::testing
