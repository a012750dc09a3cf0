/*
 * Checks the reduced-motion preference against a fake settings portal that answers reads from a
 * map and announces changes by signal. The scheme of each test is to fill the map, build the
 * preference on the client connection and run the event loop until the expected state shows.
 * Counters for flips and reads then tell whether it signalled or asked more often than needed.
 */
#include "desktop/SystemMotion.h"

#include <gtest/gtest.h>

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>

#include "tests/support/qt/FakePortalBus.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// Serves version 2 of the portal's settings interface (ReadOne) on the
// private bus, with the settings the test gives; others are not found.
class FakeSettingsPortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  QMap<QString, QVariant> values;  // "group/key" → value
  // Lets a test see that a read has reached the portal even when the answer changes nothing.
  int reads = 0;

 public Q_SLOTS:
  QDBusVariant ReadOne(const QString& group, const QString& key) {
    ++reads;
    const QString name = group + "/" + key;
    if (!values.contains(name)) {
      sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
      // Once an error reply is sent, QtDBus ignores the slot's return value; the empty variant
      // only satisfies the signature.
      return {};
    }
    return QDBusVariant(values.value(name));
  }

 Q_SIGNALS:
  void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

struct SystemMotionTest : ::testing::Test {
  FakeSettingsPortal portal;
  // Holds the portal's address, so it is declared after the portal and goes before it; the
  // references below depend on it in turn.
  testing::FakePortalBus portalBus{&portal, "motion"};
  QDBusConnection& server = portalBus.server;
  QDBusConnection& client = portalBus.client;

  void SetUp() override { ASSERT_TRUE(portalBus.ready()); }

  // Announces a new value by signal only. The map keeps the old one, so the preference can follow
  // only by using the value in the signal.
  void change(const QVariant& value) {
    Q_EMIT portal.SettingChanged("org.gnome.desktop.interface", "enable-animations", QDBusVariant(value));
  }
};

TEST_F(SystemMotionTest, AnimationsSwitchedOffAskForLessMotion) {
  portal.values["org.gnome.desktop.interface/enable-animations"] = false;
  PortalMotion motion(client);
  int changes = 0;
  QObject::connect(&motion, &SystemMotion::changed, [&] { ++changes; });
  EXPECT_FALSE(motion.prefersReducedMotion());  // full motion until the portal answers
  ASSERT_TRUE(testing::waitUntil([&] { return motion.prefersReducedMotion(); }));

  change(true);
  ASSERT_TRUE(testing::waitUntil([&] { return !motion.prefersReducedMotion(); }));
  Q_EMIT portal.SettingChanged("org.gnome.desktop.interface", "cursor-size", QDBusVariant(false));
  change(false);
  ASSERT_TRUE(testing::waitUntil([&] { return motion.prefersReducedMotion(); }));
  change(QString("false"));  // not a switch: animations stay on
  ASSERT_TRUE(testing::waitUntil([&] { return !motion.prefersReducedMotion(); }));
  // The four flips are reduced from the first read, full from true, reduced from false and full
  // again from the text value.
  EXPECT_EQ(changes, 4);
  // Later values came with the signals, so the portal was asked just once.
  EXPECT_EQ(portal.reads, 1);
}

TEST_F(SystemMotionTest, ADesktopThatSaysNothingKeepsFullMotion) {
  PortalMotion motion(client);
  // Waiting for the read first makes sure that the portal was really asked; the default alone
  // would pass the check below.
  ASSERT_TRUE(testing::waitUntil([&] { return portal.reads == 1; }));
  // The error reply still has to travel back to the client after the read was counted.
  testing::processEventsFor(100ms);
  EXPECT_FALSE(motion.prefersReducedMotion());
}

}  // namespace
}  // namespace quillmere

#include "SystemMotion_test.moc"
