// The Today screen and the triage bar drawn over the demo mailbox in an
// offscreen window: the column appears once the brief is in, a row and the
// buttons reach the model, and the bar catches triage's keys while shown.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <memory>

#include "models/app/AppModel.h"
#include "models/reader/TodayModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class TodayViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelOptions options;
    options.demo = true;
    options.directory = home_.home() / "data";
    model_ = std::make_unique<AppModel>(options);
    ASSERT_TRUE(waitUntil([&] { return !model_->threads().empty(); }));
    testing::prepareViewEngine(engine_);
    window_.resize(900, 800);
    window_.show();
    window_.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }
  void show(const char* type) {
    QQmlComponent component(&engine_);
    component.setData(QByteArray("import QtQuick\nimport Quillmere\n") + type + " {}\n",
                      QUrl(QStringLiteral("qrc:/test/") + type + ".qml"));
    root_.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}})));
    ASSERT_TRUE(root_) << qPrintable(component.errorString());
    root_->setParentItem(window_.contentItem());
    root_->setWidth(900);
    if (root_->height() <= 0) root_->setHeight(800);
  }
  // By the visual tree: what a Repeater makes has no QObject parent there.
  static QQuickItem* find(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name && child->isVisible()) return child;
      if (QQuickItem* found = find(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(const char* name) { return find(root_.get(), QString::fromLatin1(name)); }
  void click(QQuickItem* target) {
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window_, Qt::LeftButton, {}, centre.toPoint());
  }

  testing::ScopedHome home_;
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> root_;
};

TEST_F(TodayViewTest, TheColumnAppearsWithTheBriefAndItsRowsOpenTheirConversation) {
  ASSERT_NO_FATAL_FAILURE(show("TodayView"));
  QQuickItem* column = item("todayColumn");
  ASSERT_TRUE(column);
  EXPECT_EQ(column->opacity(), 0);
  ASSERT_TRUE(waitUntil([&] { return column->opacity() == 1; }));
  EXPECT_GE(column->x(), 40);
  EXPECT_LE(column->width(), 560);

  QQuickItem* sentence = item("todaySentence");
  ASSERT_TRUE(sentence);
  auto* today = root_->findChild<TodayModel*>();
  ASSERT_TRUE(today);
  EXPECT_EQ(sentence->property("text").toString().toStdString(), today->sentence());

  QQuickItem* row = item("briefRowButton");
  ASSERT_TRUE(row);
  click(row);
  ASSERT_TRUE(model_->openThread());

  model_->setSelectedThreadID(std::nullopt);
  QQuickItem* start = item("startTriageButton");
  ASSERT_TRUE(start);
  click(start);
  EXPECT_TRUE(model_->isTriaging());
  EXPECT_TRUE(model_->openThread());
}

// The two buttons stand side by side while the column has room for both;
// in the reader of a window at its minimum width the second goes under the
// first, both inside the column.
// A start holds the work no pixel of its first frame shows; Today, clear
// until its first brief, is made once that work is released.
TEST_F(TodayViewTest, TheReaderMakesTodayOnceTheHeldWorkIsReleased) {
  model_->holdUnseenWork();
  ASSERT_NO_FATAL_FAILURE(show("ReaderView"));
  auto* reader = qvariant_cast<QObject*>(root_->property("reader"));
  ASSERT_TRUE(reader);
  ASSERT_TRUE(waitUntil([&] { return reader->property("content").toString() == "today"; }));
  EXPECT_EQ(root_->findChild<QQuickItem*>(QStringLiteral("todayView")), nullptr);
  model_->releaseUnseenWork();
  ASSERT_TRUE(waitUntil([&] { return item("todayView") != nullptr; }));
  ASSERT_TRUE(waitUntil([&] {
    QQuickItem* column = item("todayColumn");
    return column && column->opacity() == 1;
  }));
}

TEST_F(TodayViewTest, TheButtonsStayInsideTheColumnAtEveryWidth) {
  ASSERT_NO_FATAL_FAILURE(show("TodayView"));
  QQuickItem* column = item("todayColumn");
  ASSERT_TRUE(column);
  ASSERT_TRUE(waitUntil([&] { return column->opacity() == 1; }));
  struct Case {
    qreal pane;
    bool oneLine;
  } cases[] = {{900, true}, {480, true}, {358, false}, {300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane);
    root_->setWidth(c.pane);
    QQuickItem* start = item("startTriageButton");
    QQuickItem* ask = item("askButton");
    ASSERT_TRUE(start && ask);
    ASSERT_TRUE(waitUntil([&] { return column->width() == std::min<qreal>(560, c.pane - 80); }));
    QQuickItem* buttons = item("todayButtons");
    ASSERT_TRUE(buttons);
    buttons->ensurePolished();
    const QRectF inColumn(0, 0, column->width(), column->height());
    for (QQuickItem* button : {start, ask}) {
      const QRectF box = button->mapRectToItem(column, QRectF(0, 0, button->width(), button->height()));
      EXPECT_TRUE(inColumn.contains(box)) << button->objectName().toStdString();
    }
    EXPECT_EQ(start->mapToItem(column, QPointF()).y() == ask->mapToItem(column, QPointF()).y(), c.oneLine);
  }
}

TEST_F(TodayViewTest, TheBarTakesTriageKeysOnlyWhileOnScreen) {
  model_->startTriage();
  const std::string first = model_->openThread()->id();
  ASSERT_NO_FATAL_FAILURE(show("TriageBar"));
  EXPECT_EQ(root_->height(), 46);
  QQuickItem* fill = item("triageFill");
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->width(), 6);

  QTest::keyClick(&window_, 'j');
  ASSERT_TRUE(model_->openThread());
  EXPECT_NE(model_->openThread()->id(), first);
  QTest::keyClick(&window_, 'k');
  EXPECT_EQ(model_->openThread()->id(), first);

  root_->setProperty("onScreen", false);
  QTest::keyClick(&window_, 'j');
  EXPECT_EQ(model_->openThread()->id(), first);
  root_->setProperty("onScreen", true);
  QTest::keyClick(&window_, Qt::Key_Escape);
  EXPECT_FALSE(model_->isTriaging());

  // The done view over what is left.
  model_->setIsTriaging(true);
  ASSERT_NO_FATAL_FAILURE(show("TriageDoneView"));
  QQuickItem* title = item("emptyStateTitle");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->property("text").toString(), QStringLiteral("Nothing open"));
}

}  // namespace
}  // namespace quillmere
