// The summary card's rows in each state, its close button, the footer that
// names the engine, and the placeholder's pulse held still under reduced
// motion.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

// The root counts close signals in `closes`, so a test can read them as a property, and sets
// Motion through a function that C++ can invoke.
constexpr const char* kScene = R"(
import QtQuick
import Quillmere

Item {
    width: 400
    height: 600
    property int closes: 0
    // The views' own singleton (a test binary may hold another copy).
    function reduceMotion(reduced) { Motion.reduced = reduced }
    SummaryCard { objectName: "card"; width: 400; engine: "Tiny"; onClose: parent.closes += 1 }
    TextSkeleton { objectName: "skeleton"; y: 300; width: 400 }
}
)";

class SummaryCardTest : public ::testing::Test {
 protected:
  // A constructor can't use ASSERT, which returns from the function, so a scene that fails to load
  // leaves card_ null for the test to check.
  SummaryCardTest() {
    testing::prepareViewEngine(engine_);
    QQmlComponent component(&engine_);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    scene_.reset(component.create());
    EXPECT_TRUE(scene_) << component.errorString().toStdString();
    card_ = scene_ ? scene_->findChild<QObject*>(QStringLiteral("card")) : nullptr;
    // Layouts lay out in a window.
    if (auto* root = qobject_cast<QQuickItem*>(scene_.get())) root->setParentItem(window_.contentItem());
    window_.resize(400, 600);
    window_.show();
  }
  void settle() { testing::processEventsFor(std::chrono::milliseconds(50)); }
  // A row that isn't found counts as hidden. A misspelt name still fails RowsFollowTheInputs,
  // since each body row is expected to show in at least one case.
  bool shows(const char* part) {
    auto* item = card_->findChild<QQuickItem*>(QString::fromLatin1(part));
    return item && item->isVisible();
  }
  // Unlike shows, this needs the part to exist: the result of findChild is used unchecked.
  QString text(const char* part) { return card_->findChild<QObject*>(QString::fromLatin1(part))->property("text").toString(); }

  // Members are destroyed in reverse order, so the scene goes before the window it is shown in and
  // the engine that made it goes last.
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QObject> scene_;
  QObject* card_ = nullptr;
};

TEST_F(SummaryCardTest, RowsFollowTheInputs) {
  ASSERT_TRUE(card_);
  struct Case {
    const char* name;
    QString text, error;
    bool working;
    const char* body;  // the one body row shown
  };
  const Case cases[] = {
      {"starting", "", "", true, "summaryReading"},
      {"nothing yet, not working", "", "", false, "summaryReading"},
      {"streaming", "\u2022 Din", "", true, "summaryText"},
      {"error wins over text", "\u2022 Din", "Couldn't summarize this conversation.", false, "summaryError"},
  };
  // The cases share one card, so each sets all three inputs and nothing carries over from the case
  // before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    card_->setProperty("text", c.text);
    card_->setProperty("error", c.error);
    card_->setProperty("isWorking", c.working);
    for (const char* body : {"summaryReading", "summaryText", "summaryError"})
      EXPECT_EQ(shows(body), std::string(body) == c.body) << body;
    // The working mark follows isWorking alone: the second case shows the reading row without it.
    EXPECT_EQ(shows("summaryWorking"), c.working);
  }
  EXPECT_EQ(text("summaryReading"), "Reading the conversation\u2026");
  EXPECT_EQ(text("summaryFooter"), "Written on this computer by Tiny. Check anything important.");

  // A long text grows the card instead of being cut.
  card_->setProperty("error", QString());
  // The last case left a short text behind its error. With the error cleared that text shows, and
  // its height is the baseline once the layout has had time to run.
  settle();
  double short_ = card_->property("implicitHeight").toDouble();
  card_->setProperty("text", QString("A long line of summary text. ").repeated(40));
  settle();
  EXPECT_GT(card_->property("implicitHeight").toDouble(), short_ + 60);

  // Emits the button's signal directly, so the check doesn't depend on where the button is laid
  // out.
  QMetaObject::invokeMethod(card_->findChild<QObject*>(QStringLiteral("closeSummary")), "clicked");
  EXPECT_EQ(scene_->property("closes").toInt(), 1);
}

TEST_F(SummaryCardTest, ThePlaceholderPulsesUnlessMotionIsReduced) {
  auto* skeleton = scene_->findChild<QQuickItem*>(QStringLiteral("skeleton"));
  ASSERT_TRUE(skeleton);
  EXPECT_EQ(skeleton->childItems().size(), 7);  // six lines and the repeater
  // Seeing the opacity drop first proves that the pulse runs; otherwise the checks for a steady
  // 1.0 below would pass on a placeholder that never moved.
  EXPECT_TRUE(testing::waitUntil([&] { return skeleton->opacity() < 0.9; }));
  QMetaObject::invokeMethod(scene_.get(), "reduceMotion", Q_ARG(QVariant, true));
  EXPECT_EQ(skeleton->opacity(), 1.0);
  // Reducing motion must restore full opacity at once, and the wait shows that no animation still
  // running pulls it down again.
  testing::processEventsFor(std::chrono::milliseconds(300));
  EXPECT_EQ(skeleton->opacity(), 1.0);
  // Motion is a singleton rather than part of the scene, so the setting is put back.
  QMetaObject::invokeMethod(scene_.get(), "reduceMotion", Q_ARG(QVariant, false));
}

}  // namespace
}  // namespace quillmere
