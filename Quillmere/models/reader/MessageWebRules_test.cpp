/*
 * Checks the message view's rules with tables of input and outcome: which bridge messages are
 * read, how a height report changes the current state, which links open and which navigations may
 * go on. No page or web engine is needed, because messages are built from JSON text and
 * navigations from plain URLs.
 */
#include "models/reader/MessageWebRules.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace quillmere {
namespace {

using MessageWebRules::Navigation;

// The text is wrapped in an array because a JSON document is read from an object or array at the
// top; this way a bare 80, a string or null can be a message too.
QJsonValue json(const char* text) {
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
  return document.array().at(0);
}

// A wrong "ready" only counts as false, while a wrong or missing "height" rejects the whole
// message.
TEST(MessageWebRules, ReportsNeedAnObjectWithANumericHeight) {
  struct Case {
    const char* message;
    bool read;
    double height;
    bool ready;
  } cases[] = {
      {R"({"height": 420.5, "ready": true})", true, 420.5, true},
      {R"({"height": 80})", true, 80, false},
      {R"({"height": 80, "ready": "yes"})", true, 80, false},
      {R"({"height": 80, "ready": 1})", true, 80, false},
      {R"({"height": "80", "ready": true})", false, 0, false},
      {R"({"height": null})", false, 0, false},
      {R"({"ready": true})", false, 0, false},
      {R"([80, true])", false, 0, false},
      {R"(80)", false, 0, false},
      {R"("height")", false, 0, false},
      {R"(null)", false, 0, false},
  };
  for (const auto& c : cases) {
    const auto report = MessageWebRules::parseReport(json(c.message));
    ASSERT_EQ(report.has_value(), c.read) << c.message;
    // In rows that are not read, the remaining columns are only filler and are not compared.
    if (!report) continue;
    EXPECT_EQ(report->height, c.height) << c.message;
    EXPECT_EQ(report->ready, c.ready) << c.message;
  }
}

// Two rows without a focused link are read although "top" is missing or a string. As soon as a
// link is named, both edges are required and must be in order; equal edges are accepted.
TEST(MessageWebRules, FocusReportsNeedTheirWholeShape) {
  struct Case {
    const char* message;
    bool read;
    int links;
    const char* focused;
    double top, bottom;
  } cases[] = {
      {R"({"links": 2, "focused": "https://example.com/a", "top": 40, "bottom": 58.5})", true, 2,
       "https://example.com/a", 40, 58.5},
      {R"({"links": 2, "focused": ""})", true, 2, "", 0, 0},
      {R"({"links": 0, "focused": "", "top": "x"})", true, 0, "", 0, 0},
      {R"({"links": 1, "focused": "mailto:ben@example.com", "top": 0, "bottom": 0})", true, 1,
       "mailto:ben@example.com", 0, 0},
      {R"({"links": -1, "focused": ""})", false, 0, "", 0, 0},
      {R"({"links": 1.5, "focused": ""})", false, 0, "", 0, 0},
      {R"({"links": 1e300, "focused": ""})", false, 0, "", 0, 0},
      {R"({"links": "2", "focused": ""})", false, 0, "", 0, 0},
      {R"({"focused": ""})", false, 0, "", 0, 0},
      {R"({"links": 2})", false, 0, "", 0, 0},
      {R"({"links": 2, "focused": null})", false, 0, "", 0, 0},
      {R"({"links": 2, "focused": "https://example.com/a"})", false, 0, "", 0, 0},
      {R"({"links": 2, "focused": "https://example.com/a", "top": 58, "bottom": 40})", false, 0, "", 0, 0},
      {R"({"links": 2, "focused": "http://[::1", "top": 0, "bottom": 1})", false, 0, "", 0, 0},
      {R"([2, ""])", false, 0, "", 0, 0},
      {R"(null)", false, 0, "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto report = MessageWebRules::parseFocusReport(json(c.message));
    ASSERT_EQ(report.has_value(), c.read);
    if (!report) continue;
    EXPECT_EQ(report->links, c.links);
    // An empty text makes an empty QUrl, which equals the default one in a report without a
    // focused link.
    EXPECT_EQ(report->focused, QUrl(QString::fromUtf8(c.focused)));
    EXPECT_EQ(report->top, c.top);
    EXPECT_EQ(report->bottom, c.bottom);
  }
}

TEST(MessageWebRules, HeightRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double current;
    bool currentlyReady;
    double height;
    bool ready;
    // Empty means that the height must not be passed on, which differs from passing on the current
    // height again.
    std::optional<double> newHeight;
    bool becomesReady;
  } cases[] = {
      {160, false, 10, false, 24, false},     // raised to the minimum
      {24.3, false, 10, false, {}, false},    // already within half a point of it
      {160, false, nan, true, 24, true},      // not a number
      {100, false, 100.5, true, {}, true},    // exactly half a point: no change
      {100, false, 100.6, false, 100.6, false},
      {100, true, 300, true, 300, false},     // ready already: only the height
      {100, true, 300, false, 300, false},    // readiness never goes back
      {0, false, 24, false, 24, false},
  };
  // The step is measured after the height is raised: a report of 10 at a current 24.3 becomes 24,
  // only 0.3 away, and is dropped. 100 to 100.5 is exactly half a point and is dropped too, while
  // 100.6 passes unchanged.
  for (const auto& c : cases) {
    const auto update = MessageWebRules::apply(c.current, c.currentlyReady, c.height, c.ready);
    EXPECT_EQ(update.height, c.newHeight) << c.current << " -> " << c.height;
    EXPECT_EQ(update.becomesReady, c.becomesReady) << c.current << " -> " << c.height;
  }
}

// The upper-case rows show that the scheme's case does not matter. The view's own page scheme is
// refused like file and javascript, so such a link never reaches the desktop.
TEST(MessageWebRules, OnlyWebAndMailLinksOpen) {
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.com/a?b=c", true}, {"http://example.com", true}, {"mailto:ann@example.com", true},
      {"MAILTO:ann@example.com", true},     {"HTTPS://example.com", true}, {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},        {"quillmere-message:page/1", false}, {"", false},
      {"data:text/html,x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageWebRules::opensExternally(QUrl(QString::fromUtf8(c.url))), c.opens) << c.url;
}

TEST(MessageWebRules, OnlyThePageTheViewAskedForLoads) {
  // The expected page, an earlier one of the same scheme and a foreign address; all three are
  // valid URLs, so the outcomes depend on the match and the flags alone.
  const QUrl page(QStringLiteral("quillmere-message:page/7"));
  const QUrl other(QStringLiteral("quillmere-message:page/6"));
  const QUrl remote(QStringLiteral("http://127.0.0.1:8080/form"));
  EXPECT_EQ(MessageWebRules::decide(page, true, false, page), Navigation::allow);
  EXPECT_EQ(MessageWebRules::decide(page, true, false, QUrl()), Navigation::cancel);  // a reload the page started
  EXPECT_EQ(MessageWebRules::decide(other, true, false, page), Navigation::cancel);
  EXPECT_EQ(MessageWebRules::decide(page, false, false, page), Navigation::cancel);  // the page in a frame
  EXPECT_EQ(MessageWebRules::decide(remote, true, false, page), Navigation::cancel);  // a form or a refresh
  // A click is looked at before anything else, so it counts as one in the main frame or a
  // subframe, with or without a page being awaited.
  EXPECT_EQ(MessageWebRules::decide(remote, true, true, page), Navigation::openLink);
  EXPECT_EQ(MessageWebRules::decide(remote, false, true, QUrl()), Navigation::openLink);
}

}  // namespace
}  // namespace quillmere
