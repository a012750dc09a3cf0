// The message view and the attachment tile as drawn: which parts show for
// a message, clicks that flip expansion, the tile's hover fill, and the
// bulk panel's cards.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>

#include "models/MessageViewModel.h"
#include "tests/support/qt/QtWait.h"
#include "views/design/DesignSystem.h"
#include "views/design/Theme.h"
#include "views/reader/FileIconProvider.h"

namespace quillmere {
namespace {

constexpr const char* kScene = R"(
import QtQuick
import Quillmere

Item {
    width: 700
    height: 900
    property int toggles: 0
    property alias expanded: view.isExpanded
    MessageView { id: view; objectName: "view"; width: 700; onToggle: parent.toggles += 1 }
}
)";

class MessageViewTest : public ::testing::Test {
 protected:
  MessageViewTest() {
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installDesignSystem(engine_);
    QQmlComponent component(&engine_);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    scene_.reset(component.create());
    EXPECT_TRUE(scene_) << component.errorString().toStdString();
    if (!scene_) return;
    view_ = scene_->findChild<QQuickItem*>(QStringLiteral("view"));
    model_ = view_->property("message").value<MessageViewModel*>();
    qobject_cast<QQuickItem*>(scene_.get())->setParentItem(window_.contentItem());
    window_.resize(700, 900);
    window_.show();
  }
  void settle() { testing::processEventsFor(std::chrono::milliseconds(50)); }
  QQuickItem* part(const char* name) { return view_->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  bool shows(const char* name) {
    auto* item = part(name);
    return item && item->isVisible();
  }
  void click(QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window_, Qt::LeftButton, {}, centre.toPoint());
    settle();
  }

  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QObject> scene_;
  QQuickItem* view_ = nullptr;
  MessageViewModel* model_ = nullptr;
};

MessageDetail sample() {
  MessageDetail message;
  message.id = 7;
  message.from = Address{"PayPal", "service@paypa1.com"};
  message.isBodyLoaded = true;
  message.text = "Confirm at https://paypa1.com/verify";
  message.folderRole = FolderRole::drafts;
  message.attachments = {{"2", "report.pdf", "application/pdf", 1200, {}, false, "base64"},
                         {"3", "notes", "application/octet-stream", 0, {}, false, "base64"},
                         {"4", "logo.png", "image/png", 100, "<l>", true, "base64"}};
  return message;
}

TEST_F(MessageViewTest, CollapsedAndExpandedFormsAndTheirClicks) {
  ASSERT_TRUE(model_);
  model_->setMessage(sample());
  settle();
  EXPECT_TRUE(shows("messageCollapsed"));
  EXPECT_FALSE(shows("messageExpanded"));
  EXPECT_LT(view_->height(), 60);
  click(part("messageCollapsed"));
  EXPECT_EQ(scene_->property("toggles").toInt(), 1);

  scene_->setProperty("expanded", true);
  settle();
  EXPECT_TRUE(shows("messageExpanded"));
  EXPECT_TRUE(shows("lookAlikeBanner"));
  EXPECT_TRUE(shows("draftStrip"));
  EXPECT_TRUE(shows("plainBody"));
  EXPECT_TRUE(shows("senderAddress"));
  EXPECT_TRUE(part("lookAlikeDetail")->property("text").toString().endsWith(
      "Don't click links or share codes unless you're sure."));
  click(part("messageHeader"));
  EXPECT_EQ(scene_->property("toggles").toInt(), 2);

  // A sender without a name shows the address once, as the name.
  MessageDetail nameless = sample();
  nameless.from.name.clear();
  model_->setMessage(nameless);
  settle();
  EXPECT_FALSE(shows("senderAddress"));
}

TEST_F(MessageViewTest, AttachmentTilesLeaveInlinePartsOutAndLightUpUnderThePointer) {
  ASSERT_TRUE(model_);
  model_->setMessage(sample());
  scene_->setProperty("expanded", true);
  settle();
  // Delegates of a repeater are found through the items, not the objects.
  QList<QQuickItem*> tiles;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->objectName() == u"attachmentTile" && item->isVisible()) tiles.append(item);
    for (auto* child : item->childItems()) walk(child);
  };
  walk(view_);
  ASSERT_EQ(tiles.size(), 2);
  auto* tile = tiles.front()->property("attachment").toMap()["filename"] == "report.pdf" ? tiles.front() : tiles.back();
  EXPECT_EQ(tile->height(), 50);
  EXPECT_LE(tile->width(), 260);
  auto* background = tile->property("background").value<QQuickItem*>();
  ASSERT_TRUE(background);
  EXPECT_EQ(background->property("color").value<QColor>(), Theme::instance().textBackground());
  tile->setProperty("isHovered", true);
  EXPECT_EQ(background->property("color").value<QColor>(), Theme::instance().hoverFill());
}

TEST(FileIconProviderTest, DrawsTheThemesFileTypeIcons) {
  FileIconProvider provider;
  QSize size;
  for (const char* name : {"application-pdf", "image-jpeg", "application-octet-stream", "application-x-unknown-kind"}) {
    const QImage image = provider.requestPixmap(QString::fromLatin1(name), &size, QSize(60, 60)).toImage();
    EXPECT_EQ(size, QSize(60, 60)) << name;
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn) << name;
  }
}

constexpr const char* kBulkScene = R"(
import QtQuick
import Quillmere

BulkPanel { width: 700; height: 500 }
)";

TEST(BulkPanelViewTest, WithoutASelectionItDrawsNoCardsAndNoMoveTo) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  installDesignSystem(engine);
  QQmlComponent component(&engine);
  component.setData(kBulkScene, QUrl(QStringLiteral("qrc:/test/Bulk.qml")));
  std::unique_ptr<QObject> panel(component.create());
  ASSERT_TRUE(panel) << component.errorString().toStdString();
  auto* count = panel->findChild<QObject*>(QStringLiteral("bulkCount"));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->property("text").toString(), "0 conversations selected");
  auto* moveTo = panel->findChild<QQuickItem*>(QStringLiteral("bulkMoveTo"));
  ASSERT_TRUE(moveTo);
  EXPECT_FALSE(moveTo->isVisible());
}

}  // namespace
}  // namespace quillmere
