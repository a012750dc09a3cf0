/*
 * Checks the colour scheme against a fake settings portal on a private bus, and against a bus with
 * no portal. The fixture exports the fake, the scheme reads it asynchronously through the client
 * connection, and the tests run the event loop until the answer or a change signal has arrived.
 */
#include "desktop/SystemColorScheme.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>

#include "tests/support/qt/FakePortalBus.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

// Serves the portal's settings interface on the private bus.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  uint scheme = 0;

 public Q_SLOTS:
  // As the real portal: the value wrapped in one variant more.
  QDBusVariant Read(const QString& group, const QString& key) {
    EXPECT_EQ(group, "org.freedesktop.appearance");
    EXPECT_EQ(key, "color-scheme");
    return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
  }

 Q_SIGNALS:
  void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

struct PortalFixture : ::testing::Test {
  FakePortal portal;
  // Takes the portal's address, so it is declared after it and destroyed before it; the two
  // references below point into this member and must follow it.
  testing::FakePortalBus portalBus{&portal, "portal"};
  QDBusConnection& server = portalBus.server;
  QDBusConnection& client = portalBus.client;

  void SetUp() override { ASSERT_TRUE(portalBus.ready()); }
};

TEST_F(PortalFixture, ReadsThePreferenceAndFollowsItsChanges) {
  portal.scheme = 1;
  PortalColorScheme scheme(client);
  int changes = 0;
  QObject::connect(&scheme, &SystemColorScheme::changed, [&] { ++changes; });
  EXPECT_FALSE(scheme.prefersDark());  // light until the portal answers
  ASSERT_TRUE(testing::waitUntil([&] { return scheme.prefersDark(); }));
  // The portal's first answer is itself a flip from light to dark, so it counts as a change.
  EXPECT_EQ(changes, 1);

  Q_EMIT portal.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(2u));
  ASSERT_TRUE(testing::waitUntil([&] { return !scheme.prefersDark(); }));
  Q_EMIT portal.SettingChanged("org.freedesktop.appearance", "accent-color", QDBusVariant(1u));
  Q_EMIT portal.SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(1u));
  ASSERT_TRUE(testing::waitUntil([&] { return scheme.prefersDark(); }));
  // The flips are dark from the first read, light from 2 and dark again from 1; the accent colour
  // adds none.
  EXPECT_EQ(changes, 3);
}

TEST(PortalColorScheme, WithoutAPortalTheDesktopIsLight) {
  testing::PrivateBus bus;
  {
    QDBusConnection client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "no-portal");
    PortalColorScheme scheme(client);
    // Nothing is expected to happen, so there is no condition to wait for; the events of a fixed
    // time are run instead.
    testing::processEventsFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(scheme.prefersDark());
  }
  // The scope above has ended, so neither the scheme nor the local connection object still uses
  // the named connection when it is closed.
  QDBusConnection::disconnectFromBus("no-portal");
}

}  // namespace
}  // namespace quillmere

#include "SystemColorScheme_test.moc"
