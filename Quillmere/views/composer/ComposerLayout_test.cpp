// The composer drawn over a demo model in an offscreen window: sizes of the
// two styles, the header rows and the error line, and the keys that close it.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <memory>

#include "models/AppModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/composer/ComposerHost.h"
#include "views/design/DesignSystem.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class ComposerLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelOptions options;
    options.demo = true;
    options.directory = home_.home() / "data";
    model_ = std::make_unique<AppModel>(options);
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installDesignSystem(engine_);
    QQmlComponent component(&engine_);
    component.setData(R"(
import QtQuick
import Quillmere
Item {
    required property AppModel model
    ComposerSlot { objectName: "fullSlot"; anchors.fill: parent; model: parent.model; style: "full" }
    ComposerSlot {
        objectName: "dockedSlot"
        model: parent.model
        style: "docked"
        anchors.bottom: parent.bottom
        x: 40
        width: 680
        height: implicitHeight
    }
}
)",
                      QUrl(QStringLiteral("qrc:/test/ComposerLayout.qml")));
    root_.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}})));
    ASSERT_TRUE(root_) << qPrintable(component.errorString());
    window_.resize(1200, 800);
    root_->setParentItem(window_.contentItem());
    root_->setSize(QSizeF(1200, 800));
    window_.show();
    model_->reload(false);
    ASSERT_TRUE(waitUntil([&] { return !model_->threads().empty(); }));
  }
  static QQuickItem* itemIn(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name && child->isVisible()) return child;
      if (QQuickItem* found = itemIn(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* item(const char* name) { return itemIn(root_.get(), QString::fromLatin1(name)); }
  ComposerView* composer() { return ComposerHost::of(model_.get())->composer(); }
  // Opens the newest conversation and a reply (to all) to it.
  bool openReply() {
    model_->setSelectedThreadID(model_->threads().front().id());
    if (!waitUntil([&] { return !model_->messages().empty(); })) return false;
    model_->reply(true);
    return model_->composer().has_value();
  }

  testing::ScopedHome home_;
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> root_;
};

TEST_F(ComposerLayoutTest, FullStyle) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("composerColumn") != nullptr; }));
  QQuickItem* column = item("composerColumn");
  EXPECT_NEAR(column->width(), 760, 0.5);
  EXPECT_NEAR(column->mapToItem(root_.get(), QPointF()).x(), (1200 - 760) / 2.0, 0.5);
  EXPECT_NEAR(column->mapToItem(root_.get(), QPointF()).y(), 32, 0.5);
  ASSERT_TRUE(waitUntil([&] { return item("composerBody") != nullptr; }));
  EXPECT_GE(item("composerBody")->height(), 220);
  EXPECT_TRUE(item("subjectRow"));
  EXPECT_TRUE(item("fromRow")) << "the demo has several accounts";
  EXPECT_FALSE(item("dockedHeader"));

  // A narrow window keeps 40 points at each side.
  root_->setWidth(600);
  EXPECT_TRUE(waitUntil([&] { return std::abs(item("composerColumn")->width() - 520) < 0.5; }));
  root_->setWidth(1200);

  // The rows: a 56-point caption, the error 84 points in.
  QQuickItem* caption = itemIn(item("toRow"), QStringLiteral("fieldRowCaption"));
  ASSERT_TRUE(caption);
  EXPECT_NEAR(caption->width(), 56, 0.5);
  EXPECT_NEAR(caption->mapToItem(item("toRow"), QPointF()).x(), 16, 0.5);
  const qreal rowHeight = item("toRow")->height();
  EXPECT_GE(rowHeight, 42);
  EXPECT_FALSE(itemIn(item("toRow"), QStringLiteral("fieldRowError")));
  composer()->setRecipientError(QStringLiteral("Check the address \u201Cbob\u201D."));
  ASSERT_TRUE(waitUntil([&] { return itemIn(item("toRow"), QStringLiteral("fieldRowError")) != nullptr; }));
  QQuickItem* error = itemIn(item("toRow"), QStringLiteral("fieldRowError"));
  EXPECT_NEAR(error->x(), 84, 0.5);
  EXPECT_TRUE(waitUntil([&] { return item("toRow")->height() > rowHeight; }));
  composer()->setTo(QStringLiteral("bob@example.org"));
  EXPECT_TRUE(waitUntil([&] { return std::abs(item("toRow")->height() - rowHeight) < 0.5; }))
      << "changing To removes the error line";
}

TEST_F(ComposerLayoutTest, DockedStyle) {
  ASSERT_TRUE(openReply());
  ASSERT_TRUE(waitUntil([&] { return item("dockedHeader") != nullptr; }));
  EXPECT_FALSE(item("composerColumn"));
  EXPECT_NEAR(item("dockedHeader")->height(), 36, 0.5);
  EXPECT_FALSE(item("subjectRow")) << "a docked reply has no Subject field";
  EXPECT_EQ(item("ccRow") != nullptr, !composer()->cc().isEmpty());
  composer()->showCcAndBcc();
  EXPECT_TRUE(waitUntil([&] { return item("ccRow") && item("bccRow"); }));
  QQuickItem* body = item("composerBody");
  ASSERT_TRUE(body);
  EXPECT_GE(body->height(), 120);
  EXPECT_LE(body->height(), 260);

  QString longBody;
  for (int i = 0; i < 80; ++i) longBody += QStringLiteral("Line %1\n").arg(i);
  composer()->setBody(longBody);
  EXPECT_TRUE(waitUntil([&] { return std::abs(item("composerBody")->height() - 260) < 0.5; }));

  // Closing the conversation moves the reply to the full place with its text.
  model_->setSelectedThreadID(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return item("composerColumn") != nullptr; }));
  EXPECT_EQ(composer()->body(), longBody);
}

TEST_F(ComposerLayoutTest, EscapeClosesFromAnyField) {
  model_->newMessage();
  ASSERT_TRUE(waitUntil([&] { return item("toField") != nullptr && item("toField")->hasActiveFocus(); }))
      << "an empty To takes the focus";
  for (char c : std::string("bob@example.org")) QTest::keyClick(&window_, c);
  EXPECT_EQ(composer()->to(), "bob@example.org");
  QTest::keyClick(&window_, Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return !model_->composer().has_value(); }));
}

}  // namespace
}  // namespace quillmere
