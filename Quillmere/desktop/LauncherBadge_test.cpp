#include "desktop/LauncherBadge.h"

#include <gtest/gtest.h>

#include "tests/support/PrivateBus.h"
#include "tests/support/qt/FakeDock.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

struct LauncherBadgeTest : ::testing::Test {
  testing::PrivateBus bus;
  QDBusConnection app = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "badge-app");
  QDBusConnection dockBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "badge-dock");
  testing::FakeDock dock{dockBus};

  void SetUp() override {
    ASSERT_TRUE(app.isConnected());
    ASSERT_TRUE(dock.isListening());
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus("badge-app");
    QDBusConnection::disconnectFromBus("badge-dock");
  }
};

TEST_F(LauncherBadgeTest, TheSignalCarriesTheCountAndIsClearedAtZero) {
  LauncherBadge badge(app);
  badge.setCount(1234);
  ASSERT_TRUE(testing::waitUntil([&] { return dock.updates.size() == 1; }));
  EXPECT_EQ(dock.updates[0].uri, "application://org.quillmere.Quillmere.desktop");
  EXPECT_EQ(dock.updates[0].properties["count"].toLongLong(), 1234);
  EXPECT_TRUE(dock.updates[0].properties["count-visible"].toBool());

  badge.setCount(1234);  // the same count is not sent again
  badge.setCount(0);
  ASSERT_TRUE(testing::waitUntil([&] { return dock.updates.size() >= 2; }));
  testing::processEventsFor(std::chrono::milliseconds(50));
  ASSERT_EQ(dock.updates.size(), 2u);
  EXPECT_EQ(dock.updates[1].properties["count"].toLongLong(), 0);
  EXPECT_FALSE(dock.updates[1].properties["count-visible"].toBool());
}

TEST(LauncherBadgeWithoutBus, DoesNothing) {
  LauncherBadge badge(QDBusConnection(QStringLiteral("no-such-connection")));
  badge.setCount(3);  // nothing to reach, nothing thrown
}

}  // namespace
}  // namespace quillmere
