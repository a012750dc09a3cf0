// The Avatar view and its image provider, loaded as the application loads
// them, over the process's picture store in a private home.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

#include "models/avatar/AvatarImage.h"
#include "models/avatar/AvatarStore.h"
#include "models/testing/AvatarTesting.h"
#include "platform/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/avatar/AvatarPictures.h"
#include "views/design/Theme.h"
#include "views/design/Typography.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

namespace quillmere {
namespace {

using namespace std::chrono_literals;

class AvatarViewTest : public ::testing::Test {
 protected:
  AvatarViewTest() {
    // No look-up may leave the machine: the store is the process's own.
    Settings::standard().set("lookUpSenderPictures", false);
    testing::prepareViewEngine(engine_);
  }

  static void storePicture(const Address& sender) {
    std::filesystem::create_directories(AvatarStore::shared().folder());
    const auto png = AvatarImage::normalise(testing::encodedImage(200, 200));
    QFile file(QString::fromStdString(
        (AvatarStore::shared().folder() / (AvatarStore::fileStem(*AvatarStore::key(sender)) + ".png")).string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png->data(), qint64(png->size()));
  }

  std::unique_ptr<QQuickItem> load(const QByteArray& qml) {
    QQmlComponent component(&engine_);
    component.setData("import QtQuick\nimport Quillmere\n" + qml, QUrl(QStringLiteral("qrc:/test/Test.qml")));
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
    EXPECT_TRUE(item) << component.errorString().toStdString();
    return item;
  }

  testing::ScopedHome home_;
  QQmlEngine engine_;
};

TEST_F(AvatarViewTest, InitialsFollowTheSizeAndAPictureReplacesThemWhenItArrives) {
  auto avatar = load(R"(Avatar { name: "Ann Lee"; email: "ann@example.org"; size: 50 })");
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->width(), 50);
  auto* initials = avatar->findChild<QQuickItem*>(QStringLiteral("avatarInitials"));
  auto* picture = avatar->findChild<QQuickItem*>(QStringLiteral("avatarPicture"));
  ASSERT_TRUE(initials && picture);
  EXPECT_TRUE(initials->isVisible());
  EXPECT_FALSE(picture->isVisible());
  QQuickItem* text = initials->childItems().value(0);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->property("text").toString(), QStringLiteral("AL"));
  EXPECT_EQ(text->property("font").value<QFont>(), Typography::instance().system(19, QFont::DemiBold));  // 0.38 × 50
  EXPECT_EQ(text->property("color").value<QColor>(), QColor(Qt::white));

  // The picture comes in later: the next revision shows it without any call
  // from the caller.
  storePicture({"Ann Lee", "ann@example.org"});
  Q_EMIT AvatarStore::shared().revisionChanged();
  ASSERT_TRUE(testing::waitUntil([&] { return picture->isVisible(); }, 5s));
  EXPECT_FALSE(initials->isVisible());
  EXPECT_TRUE(avatar->property("pictureSource").toString().startsWith(QStringLiteral("image://avatar/")));
}

TEST_F(AvatarViewTest, ProviderDrawsADiscAtTheRequestedSize) {
  storePicture({"", "mira@example.org"});
  ASSERT_FALSE(AvatarStore::shared().image({"", "mira@example.org"}).isNull());
  const QString source = AvatarPictures::instance().source(QString(), QStringLiteral("mira@example.org"), 0);
  ASSERT_TRUE(source.startsWith(QStringLiteral("image://avatar/")));

  AvatarImageProvider provider(AvatarStore::shared());
  QSize size;
  const QImage disc = provider.requestImage(source.mid(15), &size, QSize(48, 48));
  EXPECT_EQ(size, QSize(48, 48));
  EXPECT_EQ(qAlpha(disc.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(disc.pixel(24, 24)), 255);
  EXPECT_EQ(qAlpha(disc.pixel(24, 1)), 255);
  EXPECT_TRUE(provider.requestImage(QStringLiteral("00ff"), &size, QSize(20, 20)).pixel(10, 10) == 0);
  EXPECT_TRUE(AvatarPictures::instance().source(QStringLiteral("Nobody"), QStringLiteral("nobody@example.org"), 0).isEmpty());
}

TEST_F(AvatarViewTest, ContactsAccessOffersAccessWhileNoAddressBookAnswers) {
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home_.home() / "no-bus").string()).c_str(), 1);
  auto control = load(R"(ContactsAccessButton {})");
  ASSERT_TRUE(control);
  auto* allow = control->findChild<QQuickItem*>(QStringLiteral("contactsAccessAllow"));
  auto* on = control->findChild<QQuickItem*>(QStringLiteral("contactsAccessOn"));
  ASSERT_TRUE(allow && on);
  testing::processEventsFor(300ms);  // the address book has been asked by now
  EXPECT_TRUE(allow->isVisible());
  EXPECT_FALSE(on->isVisible());
  EXPECT_EQ(allow->property("text").toString(), QStringLiteral("Allow Access…"));
}

}  // namespace
}  // namespace quillmere
