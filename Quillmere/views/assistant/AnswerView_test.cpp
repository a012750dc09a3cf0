// The answer view drawn offscreen: a hostile answer loads nothing and links
// nothing but its citations; the working line's pulse under reduced motion;
// cards keep their buttons out of reach while hidden and after archiving;
// the updates group opens and archives what is left; parts arrive animated
// with the items, and streamed text moves nothing on a curve; a card gone
// from the answer fades out in place.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "models/assistant/AnswerViewModel.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

// Motion is reached from QML, so the root carries reduceMotion() for the tests to invoke from C++.
// The objectName is what lets the fixture find the view.
constexpr const char* kScene = R"(
import QtQuick
import Quillmere

Item {
    width: 700
    height: 1400
    property alias view: view
    function reduceMotion(reduced) { Motion.reduced = reduced }
    AnswerView { id: view; objectName: "answerView"; width: 700; isLatest: true }
}
)";

ThreadSummary source(const std::string& key, const std::string& name, Date date) {
  return ThreadSummary{.accountID = "acct", .threadKey = key, .subject = "About " + key, .sender = {name, key + "@x.org"},
                       .date = date, .isUnread = true};
}

// Puts one AnswerView in a real window and feeds it turns through answer_. show() starts an
// unrelated turn each time, while stream() sends new versions of the same one, which is what the
// animation tests need. settle() is for checking an end state, track() for checking the way there.
class AnswerViewTest : public ::testing::Test {
 protected:
  // A fatal assertion can't be used in a constructor, so a scene that fails to load is only
  // reported here and leaves view_ null. That is why each test begins by asserting view_.
  AnswerViewTest() {
    testing::prepareViewEngine(engine_);
    QQmlComponent component(&engine_);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    scene_.reset(component.create());
    EXPECT_TRUE(scene_) << component.errorString().toStdString();
    view_ = scene_ ? scene_->findChild<QQuickItem*>(QStringLiteral("answerView")) : nullptr;
    if (view_) view_->setProperty("answer", QVariant::fromValue(&answer_));
    // An item created from a component belongs to no window until it gets a visual parent, and
    // would not be drawn. The visual parent doesn't own it; scene_ does.
    if (auto* root = qobject_cast<QQuickItem*>(scene_.get())) root->setParentItem(window_.contentItem());
    window_.resize(700, 1400);
    window_.show();
  }

  void show(std::string text, std::vector<ThreadSummary> sources = {}, bool working = false) {
    // The fresh id makes this a new turn, not a later version of the one shown before.
    AssistantTurn turn{.id = UUID::random(), .role = AssistantTurn::Role::assistant, .text = std::move(text),
                       .sources = std::move(sources), .isWorking = working};
    answer_.setTurn(turn);
    settle();
  }
  void settle() {
    testing::processEventsFor(std::chrono::milliseconds(50));
    // Grabbing renders a frame, so bindings and layout are up to date when the test reads them.
    window_.grabWindow();
  }
  // The positions and opacities `item` goes through until its animations
  // are over, frame by frame.
  struct Track {
    std::vector<double> y, opacity;
  };
  // Samples for a fixed 600 ms instead of detecting the end of an animation, so the last sample is
  // the resting state only for animations shorter than that. The item is looked up again for each
  // frame because it may appear or be destroyed on the way. Frames without it add no sample, so
  // the result can be empty.
  Track track(const std::function<QQuickItem*()>& item) {
    Track seen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 600) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      window_.grabWindow();
      if (QQuickItem* now = item()) {
        seen.y.push_back(now->y());
        seen.opacity.push_back(now->opacity());
      }
    }
    return seen;
  }
  QQuickItem* part(const char* name) { return view_->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  // A new version of one working turn over Priya's and Figma's conversations.
  void stream(std::string text) {
    // The id and dates stay the same between calls, so only the text differs. In the text, item 1
    // refers to Priya's conversation and item 2 to Figma's.
    answer_.setTurn({.id = streamedTurn_, .role = AssistantTurn::Role::assistant, .text = std::move(text),
                     .sources = {source("a", "Priya", streamedAt_), source("b", "Figma", streamedAt_)},
                     .isWorking = true});
  }
  // Looks through the visual children, and gives null when no card has the id, which the tests use
  // to see that a card is gone. The needsYou part itself must exist.
  QQuickItem* needsYouCard(const char* itemID) {
    for (auto* item : part("needsYou")->childItems())
      if (item->property("itemID").toString() == QLatin1String(itemID)) return item;
    return nullptr;
  }
  bool shows(const char* name) {
    auto* item = part(name);
    return item && item->isVisible();
  }

  // Declared before the engine and the scene so that it is destroyed after them: the view holds a
  // plain pointer to it. For the same reason scene_ comes after window_ and engine_, and goes
  // before both.
  AnswerViewModel answer_;
  UUID streamedTurn_ = UUID::random();
  Date streamedAt_ = Date::now();
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QObject> scene_;
  QQuickItem* view_ = nullptr;
};

// Points several kinds of markup at a local server and counts connections, then reads the links
// that are left in the drawn document. An ordinary http link stays beside the citation; the file:
// and javascript: ones do not become links.
TEST_F(AnswerViewTest, AHostileAnswerLoadsAndLinksNothingButCitations) {
  ASSERT_TRUE(view_);
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  int requests = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      ++requests;
      socket->close();
    }
  });
  const std::string base = "http://127.0.0.1:" + std::to_string(server.serverPort());
  show("SUMMARY: Look ![chart](" + base + "/image.png) and <img src=\"" + base + "/raw.png\"> " +
       "<a href=\"" + base + "/a\">raw</a> <style>body{background:url(" + base + "/css.png)}</style> " +
       "[passwords](file:///etc/passwd) [run](javascript:alert(1)) [web](" + base + "/page) [1]");
  ASSERT_TRUE(shows("answerSummary"));
  // A fetch would arrive asynchronously, and the server runs on this same thread, so the event
  // loop needs time to turn before a count of zero means anything.
  testing::processEventsFor(std::chrono::milliseconds(300));
  window_.grabWindow();
  EXPECT_EQ(requests, 0);

  auto* document = part("answerSummary")->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  std::vector<std::string> anchors;
  // Link targets live in the character formats, not in the plain text, so each fragment of each
  // block is visited.
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QString href = it.fragment().charFormat().anchorHref();
      if (!href.isEmpty()) anchors.push_back(href.toStdString() + " " + it.fragment().text().toStdString());
    }
  }
  // The whole list is compared, so an extra link fails as surely as a lost one. The citation is a
  // link even though this turn has no sources.
  EXPECT_EQ(anchors, (std::vector<std::string>{base + "/page web", "quillmere-ref://1 [1]"}));
  // The markup is shown as text.
  const QString shown = document->toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("<img src=")));
  EXPECT_TRUE(shown.contains(QStringLiteral("![chart](")));
}

TEST_F(AnswerViewTest, WhiteSpaceAndBlockMarkersStay) {
  ASSERT_TRUE(view_);
  show("SUMMARY: # Today\n- one  *two*\n1. three");
  auto* document = part("answerSummary")->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  // Only the emphasis marks go; the double blank, "# ", "- " and "1. " stay as typed. Line
  // separators are turned into newlines so that either kind of break matches.
  EXPECT_EQ(document->toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n')),
            QStringLiteral("# Today\n- one  two\n1. three"));
}

TEST_F(AnswerViewTest, WorkingLineAndItsPulse) {
  ASSERT_TRUE(view_);
  show("", {}, true);
  EXPECT_TRUE(shows("workingLine"));
  EXPECT_FALSE(shows("answerSummary"));
  auto* line = part("workingLine");
  // Waits for the pulse to dip below full opacity, which proves that it runs before the next step
  // stops it.
  EXPECT_TRUE(testing::waitUntil([&] { return line->opacity() < 0.9; }));
  QMetaObject::invokeMethod(scene_.get(), "reduceMotion", Q_ARG(QVariant, true));
  // No events are processed in between, so the line must return to full opacity at once and not
  // fade back.
  EXPECT_EQ(line->opacity(), 1.0);
  QMetaObject::invokeMethod(scene_.get(), "reduceMotion", Q_ARG(QVariant, false));
  // The turn is still working, but a single character of text is enough to replace the line.
  show("S", {}, true);
  EXPECT_FALSE(shows("workingLine"));
}

TEST_F(AnswerViewTest, CardsAndTheUpdatesGroup) {
  ASSERT_TRUE(view_);
  const Date now = Date::now();
  // Each line is a source number counted from 1, a kind and a note. The reply becomes a card for
  // "acct|a"; the fyi and the promo go to the updates group, even with empty notes.
  show("SUMMARY: x\n1 | reply | Wants numbers\n2 | fyi |\n3 | promo |",
       {source("a", "Priya", now), source("b", "Figma", now), source("c", "The Fold", now)});
  ASSERT_TRUE(shows("needsYou"));
  QQuickItem* card = nullptr;
  for (auto* item : part("needsYou")->childItems())
    if (item->property("itemID").toString() == QLatin1String("acct|a")) card = item;
  ASSERT_TRUE(card);
  // Hidden actions take no clicks: the card's corner opens the conversation.
  // They are made at the first hover.
  auto actionsShown = [&] {
    auto* actions = card->findChild<QQuickItem*>(QStringLiteral("cardActions"));
    return actions && actions->isVisible() && actions->isEnabled();
  };
  EXPECT_FALSE(actionsShown());
  card->setProperty("forceHover", true);
  EXPECT_TRUE(testing::waitUntil(actionsShown));
  auto* actions = card->findChild<QQuickItem*>(QStringLiteral("cardActions"));
  ASSERT_TRUE(actions);
  answer_.archive(QStringLiteral("acct|a"));
  settle();
  EXPECT_FALSE(actions->isVisible());
  // The exact comparison is sound because 0.5 has an exact binary form and is the value the fade
  // ends on.
  EXPECT_TRUE(testing::waitUntil([&] { return card->opacity() == 0.5; }));  // once it has faded in
  EXPECT_EQ(card->findChild<QObject*>(QStringLiteral("cardDate"))->property("text").toString(), "Archived");

  auto* group = part("updatesGroup");
  ASSERT_TRUE(group && group->isVisible());
  auto* rows = group->findChild<QQuickItem*>(QStringLiteral("updateRows"));
  EXPECT_FALSE(rows->isVisible());
  // Emits the signal directly, so this covers what a click does but not whether the pointer can
  // reach the header.
  QMetaObject::invokeMethod(group->findChild<QObject*>(QStringLiteral("updatesHeader")), "clicked");
  EXPECT_TRUE(testing::waitUntil([&] { return rows->isVisible() && rows->height() > 60; }));
  auto* archiveAll = group->findChild<QQuickItem*>(QStringLiteral("archiveAllButton"));
  // Counts the updates group only: b and c. The archived card a was never part of it.
  EXPECT_EQ(archiveAll->property("text").toString(), "Archive all 2");
  QMetaObject::invokeMethod(archiveAll, "clicked");
  settle();
  EXPECT_FALSE(archiveAll->isVisible());
  EXPECT_TRUE(rows->isVisible());  // still open, rows marked
}

TEST_F(AnswerViewTest, PartsArriveWithTheItemsAndStreamedTextMovesThemAtOnce) {
  ASSERT_TRUE(view_);
  auto group = [&] { return part("updatesGroup"); };
  auto card = [&] { return needsYouCard("acct|a"); };
  stream("SUMMARY: Two things.");
  // Lets the summary's own arrival finish, so that the next track sees only what the new item
  // causes.
  track(group);

  // The updates group arrives with its item, rising from below as it fades in.
  stream("SUMMARY: Two things.\n2 | fyi |");
  Track arrival = track(group);
  ASSERT_FALSE(arrival.y.empty());
  const double place = arrival.y.back();
  // The y axis points down, so a larger y early on means that the group started at least 10 pixels
  // below its resting place.
  EXPECT_GT(*std::max_element(arrival.y.begin(), arrival.y.end()), place + 10);
  EXPECT_LT(*std::min_element(arrival.opacity.begin(), arrival.opacity.end()), 0.9);
  EXPECT_EQ(arrival.opacity.back(), 1.0);

  // A longer summary with the same items moves what is below it at once.
  stream("SUMMARY: Two things.\n\nAnd a second paragraph.\n\nAnd a third.\n2 | fyi |");
  Track pushed = track(group);
  EXPECT_GT(pushed.y.back(), place);
  // One distinct y over all frames means that the group had already jumped to its new place by the
  // first frame; a glide would leave several.
  EXPECT_EQ(std::set<double>(pushed.y.begin(), pushed.y.end()).size(), 1u);

  // Under reduced motion nothing moves on a curve: a new card only fades in.
  QMetaObject::invokeMethod(scene_.get(), "reduceMotion", Q_ARG(QVariant, true));
  stream("SUMMARY: Two things.\n\nAnd a second paragraph.\n\nAnd a third.\n1 | reply | Numbers\n2 | fyi |");
  Track cardArrival = track(card);
  ASSERT_FALSE(cardArrival.y.empty());
  // The same single-position check now applies to a card's arrival, while the opacity must still
  // pass through values below 0.9.
  EXPECT_EQ(std::set<double>(cardArrival.y.begin(), cardArrival.y.end()).size(), 1u);
  EXPECT_LT(*std::min_element(cardArrival.opacity.begin(), cardArrival.opacity.end()), 0.9);
  EXPECT_EQ(cardArrival.opacity.back(), 1.0);
  EXPECT_EQ(card()->scale(), 1.0);
  QMetaObject::invokeMethod(scene_.get(), "reduceMotion", Q_ARG(QVariant, false));
}

// A streamed line that only changes a count leaves the chips drawn and
// changes their texts: the row is not made again for each element.
TEST_F(AnswerViewTest, AStreamedCountChangesTheChipsInPlace) {
  ASSERT_TRUE(view_);
  const std::vector<ThreadSummary> sources{source("a", "Priya", streamedAt_), source("b", "Figma", streamedAt_),
                                           source("c", "Marcus", streamedAt_)};
  // Works like stream() but with a third source, which item 3 below needs, and settles after each
  // version.
  auto streamed = [&](std::string text) {
    answer_.setTurn({.id = streamedTurn_, .role = AssistantTurn::Role::assistant, .text = std::move(text),
                     .sources = sources, .isWorking = true});
    settle();
  };
  auto chips = [&] {
    std::map<QString, QQuickItem*> byText;
    // Only children with a "mark" property count as chips, which leaves out other items in the
    // row. The key is the shown text, so a changed count changes the key but not the item pointer.
    for (auto* item : part("statChips")->childItems())
      if (item->isVisible() && item->property("mark").isValid()) byText[item->property("text").toString()] = item;
    return byText;
  };
  streamed("SUMMARY: Three things.\n1 | reply | Numbers\n2 | fyi |");
  auto before = chips();
  // Asserted first because operator[] yields null for a missing text, and two nulls would pass the
  // pointer comparisons below.
  ASSERT_EQ(before.count(QStringLiteral("1 need you")), 1u);
  ASSERT_EQ(before.count(QStringLiteral("1 updates")), 1u);

  streamed("SUMMARY: Three things.\n1 | reply | Numbers\n2 | fyi |\n3 | reply | Slides");
  auto after = chips();
  ASSERT_EQ(after.size(), before.size());
  ASSERT_EQ(after.count(QStringLiteral("2 need you")), 1u);
  // The same pointer under a new text shows that the chip was updated and not rebuilt.
  EXPECT_EQ(after[QStringLiteral("2 need you")], before[QStringLiteral("1 need you")]);
  EXPECT_EQ(after[QStringLiteral("1 updates")], before[QStringLiteral("1 updates")]);
}

TEST_F(AnswerViewTest, ACardGoneFromTheAnswerFadesOutInPlaceWhileTheNextTakesItsPlace) {
  ASSERT_TRUE(view_);
  auto card = [&](const char* itemID) { return needsYouCard(itemID); };
  stream("SUMMARY: Two things.\n1 | reply | Numbers\n2 | reply | Invoice");
  // Both cards must be at rest before their places are noted, since they serve as exact references
  // below.
  track([&] { return card("acct|a"); });
  const double placeOfA = card("acct|a")->y();
  const double placeOfB = card("acct|b")->y();
  ASSERT_GT(placeOfB, placeOfA);

  // The parse drops a: it fades where it stands while b rises into its place.
  stream("SUMMARY: Two things.\n2 | reply | Invoice");
  Track risingB;
  // One run samples both cards: the callback notes b's position on the side and returns a for the
  // track itself. Once a is destroyed it returns null and a's samples end, while b's go on.
  Track leaving = track([&]() -> QQuickItem* {
    if (QQuickItem* b = card("acct|b")) risingB.y.push_back(b->y());
    return card("acct|a");
  });
  ASSERT_GE(leaving.opacity.size(), 3u);
  EXPECT_TRUE(std::any_of(leaving.opacity.begin(), leaving.opacity.end(), [](double o) { return o > 0.1 && o < 0.9; }));
  // Sorted when read backwards means that the opacity never rises from one frame to the next.
  EXPECT_TRUE(std::is_sorted(leaving.opacity.rbegin(), leaving.opacity.rend()));  // only ever fading
  EXPECT_EQ(std::set<double>(leaving.y.begin(), leaving.y.end()), std::set<double>{placeOfA});
  EXPECT_EQ(card("acct|a"), nullptr);  // gone once faded
  ASSERT_FALSE(risingB.y.empty());
  // A position strictly between the two places shows that b glided up and didn't jump.
  EXPECT_TRUE(std::any_of(risingB.y.begin(), risingB.y.end(), [&](double y) { return y > placeOfA && y < placeOfB; }));
  EXPECT_EQ(risingB.y.back(), placeOfA);
}

}  // namespace
}  // namespace quillmere
