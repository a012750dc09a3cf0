// The model's unread total on the real launcher badge, over a private bus.
#include <gtest/gtest.h>

#include <QDBusConnection>

#include "desktop/SystemDesktop.h"
#include "models/app/AppModel.h"
#include "platform/Settings.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/FakeDock.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

TEST(AppModelBadgeTest, TheUnreadTotalReachesTheLauncherAndGoesWithTheSetting) {
  testing::ScopedHome home;
  testing::PrivateBus bus;
  auto appBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "model-badge-app");
  auto dockBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "model-badge-dock");
  testing::FakeDock dock(dockBus);
  ASSERT_TRUE(dock.isListening());
  {
    AppModel::Options options;
    options.directory = home.home() / "data";
    options.desktop = std::make_shared<SystemDesktop>(appBus);
    AppModel model(options);

    Store::Snapshot snapshot;
    snapshot.counts.inboxUnreadByAccount = {{"a", 1200}, {"b", 3}};
    model.apply(snapshot);
    ASSERT_TRUE(testing::waitUntil([&] { return dock.updates.size() == 1; }));
    EXPECT_EQ(dock.updates[0].properties["count"].toLongLong(), 1203);
    EXPECT_TRUE(dock.updates[0].properties["count-visible"].toBool());
    EXPECT_EQ(model.dockBadgeLabel(), "999+");

    Settings::standard().set("showDockBadge", false);
    model.apply(snapshot);
    ASSERT_TRUE(testing::waitUntil([&] { return dock.updates.size() == 2; }));
    EXPECT_FALSE(dock.updates[1].properties["count-visible"].toBool());
    EXPECT_EQ(model.dockBadgeLabel(), "");
  }
  QDBusConnection::disconnectFromBus("model-badge-app");
  QDBusConnection::disconnectFromBus("model-badge-dock");
}

}  // namespace
}  // namespace quillmere
