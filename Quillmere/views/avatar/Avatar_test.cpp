// The Avatar view and its image provider, loaded as the application loads
// them, over the process's picture store in a private home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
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

// Runs Avatar, ContactsAccessButton and the image provider against the real shared store instead
// of a mock. A picture reaches the tests as a PNG file written into the store's folder;
// AvatarPictures turns a sender into an image source, and the provider turns the rest of that
// source into pixels. The tests check this path at its stages: the source the view holds, the
// pixels drawn in a window, and the image the provider returns when called directly. Since the
// store and settings are shared by the process, the tests that store or look up a picture each use
// different addresses.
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

  // Writes the file under the name derived from the sender's key, without going through the store,
  // so nothing is announced. The sender must have a key, because the result of key() is
  // dereferenced unchecked. A failed ASSERT returns only from this helper, not from the calling
  // test.
  static void storePicture(const Address& sender) {
    std::filesystem::create_directories(AvatarStore::shared().folder());
    const auto png = AvatarImage::normalise(testing::encodedImage(200, 200));
    QFile file(QString::fromStdString(
        (AvatarStore::shared().folder() / (AvatarStore::fileStem(*AvatarStore::key(sender)) + ".png")).string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile closes as the function returns, which flushes the PNG before the caller goes on to
    // use the store.
    file.write(png->data(), qint64(png->size()));
  }

  // The two imports put before `qml` shift the line numbers in its errors by two. The result is
  // null when the QML fails or its root is not an Item; ASSERT cannot be used in a function that
  // returns a value, so callers check it themselves.
  std::unique_ptr<QQuickItem> load(const QByteArray& qml) {
    QQmlComponent component(&engine_);
    component.setData("import QtQuick\nimport Quillmere\n" + qml, QUrl(QStringLiteral("qrc:/test/Test.qml")));
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
    EXPECT_TRUE(item) << component.errorString().toStdString();
    return item;
  }

  // Declared before the engine, so the home is in place before the constructor's body runs and
  // outlives the engine.
  testing::ScopedHome home_;
  QQmlEngine engine_;
};

TEST_F(AvatarViewTest, InitialsFollowTheSizeAndAPictureReplacesThemWhenItArrives) {
  auto avatar = load(R"(Avatar { name: "Ann Lee"; email: "ann@example.org"; size: 50 })");
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->width(), 50);
  auto* image = avatar->findChild<QQuickItem*>(QStringLiteral("avatarImage"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->property("source").toUrl(), QUrl(QStringLiteral("image://avatar/initials/50/AL")));
  EXPECT_EQ(image->property("status").toInt(), 1) << "the initials are there as the avatar is made";

  // The picture comes in later: the next revision shows it without any call
  // from the caller.
  storePicture({"Ann Lee", "ann@example.org"});
  // The file was written behind the store's back, so the signal is raised by hand to have the
  // binding evaluated again.
  Q_EMIT AvatarStore::shared().revisionChanged();
  ASSERT_TRUE(testing::waitUntil([&] { return image->property("source").toString().startsWith(QStringLiteral("image://avatar/")) &&
                                         !image->property("source").toString().contains(QStringLiteral("initials")); },
                                 5s));
  EXPECT_TRUE(avatar->property("pictureSource").toString().startsWith(QStringLiteral("image://avatar/")));
}

// The initials' disc looks as the avatar drew it from a gradient disc, a
// text and a ring: both drawn side by side in one window, every pixel inside
// the edge with its colour within a device pixel of the same place.
TEST_F(AvatarViewTest, TheInitialsDiscLooksLikeTheDiscTextAndRingItStandsFor) {
  // Declared before the view, so the view is destroyed first, while its window still exists.
  QQuickWindow window;
  QString error;
  auto view = testing::createView(engine_, R"(Item {
      Row {
        spacing: 8
        Repeater {
          model: [26, 50]
          Item {
            required property int modelData
            width: modelData; height: modelData
            Rectangle {
              anchors.fill: parent
              radius: width / 2
              gradient: Gradient {
                GradientStop { position: 0; color: AvatarPictures.gradientTop }
                GradientStop { position: 1; color: AvatarPictures.gradientBottom }
              }
              Text {
                anchors.centerIn: parent
                text: "ÉW"
                color: AvatarPictures.initialsColor
                font: Typography.system(parent.width * 0.38, Font.DemiBold)
              }
            }
            Rectangle {
              anchors.fill: parent
              radius: width / 2
              color: "transparent"
              border.color: AvatarPictures.ringColor
              border.width: 0.5
            }
          }
        }
      }
      Row {
        y: 60
        spacing: 8
        Avatar { name: "Émile Weiss"; size: 26 }
        Avatar { name: "Émile Weiss"; size: 50 }
      }
    })",
                                   {}, error);
  ASSERT_TRUE(view) << error.toStdString();
  testing::showInWindow(*view, window, QSize(100, 120));
  ASSERT_TRUE(testing::waitUntil([&] { return window.isExposed(); }, 5s));
  const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_RGB32);
  const qreal ratio = window.effectiveDevicePixelRatio();
  // The largest difference of the three colour channels; alpha is ignored. The two ends of the
  // gradient, (163, 163, 171) and (126, 126, 135), differ by 37, well over the 16 allowed below.
  const auto difference = [](QRgb one, QRgb other) {
    return std::max({std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
                     std::abs(qBlue(one) - qBlue(other))});
  };
  // Places in the upper row, in points: the second avatar starts at 26 + 8 = 34. Its counterpart
  // has the same x in the row at y 60.
  for (const QRect avatar : {QRect(0, 0, 26, 26), QRect(34, 0, 50, 50)}) {
    SCOPED_TRACE(avatar.width());
    // The grabbed image is in device pixels: at a ratio of 2, the avatar at (34, 0) is read from
    // (68, 0) and its counterpart from (68, 120).
    const QPoint expectedAt = (QPointF(avatar.topLeft()) * ratio).toPoint();
    const QPoint shownAt = (QPointF(avatar.x(), 60) * ratio).toPoint();
    const qreal radius = avatar.width() * ratio / 2;
    int largest = 0;
    // Leaving out the outermost pixels keeps the neighbours one pixel away inside the avatar's
    // square.
    for (int y = 1; y < qRound(avatar.height() * ratio) - 1; ++y) {
      for (int x = 1; x < qRound(avatar.width() * ratio) - 1; ++x) {
        // Inside the edge, which is smoothed where the drawn disc's is not in every renderer.
        if (std::hypot(x + 0.5 - radius, y + 0.5 - radius) > radius - 1.5 * ratio) continue;
        // A letter may land a device pixel apart, no more.
        int nearest = 255;
        // Compares the shown pixel with the nine around its place in the reference and keeps the
        // closest match.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            nearest = std::min(nearest, difference(drawn.pixel(expectedAt + QPoint(x + dx, y + dy)),
                                                   drawn.pixel(shownAt + QPoint(x, y))));
        largest = std::max(largest, nearest);
      }
    }
    EXPECT_LE(largest, 16);
  }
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
  // This pixel's centre is about 22.5 from the middle of a disc of radius 24, so it lies inside
  // the smoothed edge and must be fully opaque.
  EXPECT_EQ(qAlpha(disc.pixel(24, 1)), 255);
  // A well-formed key without a picture still gives an image, fully transparent, unlike the
  // malformed initials' ids below, which give a null one.
  EXPECT_TRUE(provider.requestImage(QStringLiteral("00ff"), &size, QSize(20, 20)).pixel(10, 10) == 0);
  EXPECT_TRUE(AvatarPictures::instance().source(QStringLiteral("Nobody"), QStringLiteral("nobody@example.org"), 0).isEmpty());

  // The initials' discs, at the pixels asked for; an id the view never makes draws nothing.
  const QString initials = AvatarPictures::instance().initialsSource(QStringLiteral("Émile Weiss"), QString(), 26);
  EXPECT_EQ(initials, QStringLiteral("image://avatar/initials/26/%C3%89W"));
  // 52 pixels for 26 points, as on a screen with a ratio of 2.
  const QImage initialsDisc = provider.requestImage(initials.mid(15), &size, QSize(52, 52));
  EXPECT_EQ(size, QSize(52, 52));
  EXPECT_EQ(qAlpha(initialsDisc.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(initialsDisc.pixel(26, 3)), 255);
  // In order: no size or initials, no initials, a size that is not a number, then sizes of zero,
  // far too large and negative.
  for (const char* id : {"initials/", "initials/26", "initials/abc/XY", "initials/0/XY", "initials/100000/XY", "initials/-26/XY"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(provider.requestImage(QString::fromLatin1(id), &size, QSize(52, 52)).isNull());
  }
}

TEST_F(AvatarViewTest, ContactsAccessOffersAccessWhileNoAddressBookAnswers) {
  // Points the session bus at a socket path in the private home that the test never creates. It is
  // set before the control is loaded, and stays set for the rest of the process.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home_.home() / "no-bus").string()).c_str(), 1);
  auto control = load(R"(ContactsAccessButton {})");
  ASSERT_TRUE(control);
  auto* allow = control->findChild<QQuickItem*>(QStringLiteral("contactsAccessAllow"));
  auto* on = control->findChild<QQuickItem*>(QStringLiteral("contactsAccessOn"));
  // Both items exist whichever state is shown, so only their visibility tells the states apart.
  ASSERT_TRUE(allow && on);
  testing::processEventsFor(300ms);  // the address book has been asked by now
  EXPECT_TRUE(allow->isVisible());
  EXPECT_FALSE(on->isVisible());
  EXPECT_EQ(allow->property("text").toString(), QStringLiteral("Allow Access…"));
}

}  // namespace
}  // namespace quillmere
