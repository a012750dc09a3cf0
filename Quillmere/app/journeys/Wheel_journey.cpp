// The mouse wheel over an open message scrolls the conversation, one click
// as far wherever the pointer is: over the headers, over a plain body and
// over an HTML body (a web page that never scrolls itself).
#include <QQuickItem>

#include <optional>
#include <sstream>

#include "app/journeys/Journey.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class WheelJourney : public Journey {
 protected:
  // A message long enough to scroll, plain or as an HTML page.
  static std::string longMessage(int n, const std::string& subject, bool html) {
    std::ostringstream m;
    m << "From: Amanda Reyes <amanda@example.com>\r\n"
      << "To: Alice <alice@example.com>\r\n"
      << "Subject: " << subject << "\r\n"
      << "Date: Sun, 13 Dec 2026 09:0" << n << ":00 +0000\r\n"
      << "Message-ID: <wheel-" << n << "@example.com>\r\n"
      << "MIME-Version: 1.0\r\n"
      << "Content-Type: " << (html ? "text/html" : "text/plain") << "; charset=utf-8\r\n"
      << "\r\n";
    if (html) m << "<html><body>";
    for (int line = 1; line <= 150; ++line)
      m << (html ? "<p>" : "") << "Line " << line << " of a long note about the quarterly numbers."
        << (html ? "</p>" : "") << "\r\n";
    if (html) m << "</body></html>\r\n";
    return m.str();
  }
  // The middle of what shows of `part` in the conversation, above the
  // reply bar: where a person would put the pointer.
  QPointF shownMiddle(QQuickItem* part) const {
    QQuickItem* column = item(QStringLiteral("conversationColumn"), 1s);
    const QRectF view = column->mapRectToScene(column->boundingRect()).adjusted(0, 0, 0, -120);
    const QRectF shown = part->mapRectToScene(part->boundingRect()).intersected(view);
    return part->mapFromScene(shown.center());
  }
  double scrolled() const {
    QQuickItem* column = item(QStringLiteral("conversationColumn"), 1s);
    return column ? column->property("contentY").toDouble() - column->property("originY").toDouble() : -1;
  }
};

TEST_F(WheelJourney, ScrollsTheConversationOverEveryPartOfAMessage) {
  start({longMessage(1, "Plain numbers", false), longMessage(2, "Numbers as a page", true)});
  struct Case {
    const char* subject;
    const char* over;  // the object name of what the pointer is over
  } cases[] = {
      {"Plain numbers", "plainBody"},
      {"Numbers as a page", "webBlock"},
  };
  std::optional<double> notch;  // how far one click moved it over the first part
  // The flick a wheel may start comes to rest.
  auto settle = [&] {
    waitFor([&] {
      const double before = scrolled();
      waitFor([] { return false; }, 100ms);
      return scrolled() == before;
    });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.over);
    click(tableRow(c.subject));
    ASSERT_TRUE(waitFor([&] { return model().openThread() && model().openThread()->subject == c.subject; }));
    QQuickItem* body = item(QStringLiteral("messageBody"),
                            [](QQuickItem* body) { return body->property("settled").toBool(); }, 20s);
    ASSERT_TRUE(body) << "the body did not settle";
    QQuickItem* part = item(QString::fromLatin1(c.over));
    ASSERT_TRUE(part);
    ASSERT_EQ(scrolled(), 0);

    // One click moves it as far over every part: one place decides how far.
    wheel(part, 1, shownMiddle(part));
    EXPECT_TRUE(waitFor([&] { return scrolled() > 0; }, 3s)) << "a click down did not move it";
    settle();
    if (!notch) notch = scrolled();
    EXPECT_EQ(scrolled(), *notch) << "a click moved it " << scrolled() << " over the " << c.over << ", "
                                  << *notch << " over the " << cases[0].over;

    wheel(part, 2, shownMiddle(part));
    double down = 0;
    EXPECT_TRUE(waitFor([&] { return (down = scrolled()) > *notch; }, 3s)) << "two more clicks moved it to " << down;
    settle();
    down = scrolled();
    wheel(part, -1, shownMiddle(part));
    EXPECT_TRUE(waitFor([&] { return scrolled() < down; }, 3s)) << "a click up did not move it back";
  }
}

}  // namespace
}  // namespace quillmere::testing
