// The Notifications pane against the desktop's services on private buses: a
// recording notification server, none at all, and a dock that watches the
// launcher badge.
#include "models/settings/NotificationSettingsModel.h"

#include <gtest/gtest.h>

#include "desktop/FreedesktopNotifications.h"
#include "desktop/SystemDesktop.h"
#include "models/app/AppModel.h"
#include "models/settings/SettingsBindings.h"
#include "models/app/Preferences.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/FakeDock.h"
#include "tests/support/qt/FakeNotificationServer.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// Notifications and desktop share the one connection, so a fake server or dock on that bus
// receives what the model sends. The home and the bus have to outlive the returned model.
std::unique_ptr<AppModel> modelOver(const std::filesystem::path& home, QDBusConnection bus) {
  AppModel::Options options;
  options.directory = home / "data";
  // The settings window is the active one when the test is sent.
  options.notifications = std::make_shared<FreedesktopNotifications>(bus, [] { return true; });
  options.desktop = std::make_shared<SystemDesktop>(bus);
  return std::make_unique<AppModel>(options);
}

TEST(NotificationSettings, TheTestGoesThroughTheServerWithANewIdEachTime) {
  testing::ScopedHome home;
  testing::NotificationServerBus bus("settings-notifications");
  ASSERT_TRUE(bus.ready());
  auto model = modelOver(home.home(), bus.client);
  SettingsBindings bindings;
  NotificationSettingsModel pane;
  pane.setApp(model.get());
  pane.setBindings(&bindings);
  EXPECT_EQ(pane.status(), NotificationAuthorization::notDetermined);  // until shown
  pane.shown();
  EXPECT_EQ(pane.status(), NotificationAuthorization::authorized);

  pane.sendTest();
  pane.sendTest();
  // Notices arrive over the bus, so they are seen only once events have been processed.
  ASSERT_TRUE(waitUntil([&] { return bus.server.notices.size() == 2; }));
  for (const auto& notice : bus.server.notices) {
    EXPECT_EQ(notice.summary, "Quillmere");
    EXPECT_EQ(notice.body, "Notifications are working\nNew mail will appear like this.");
    // Zero means the notice replaces no earlier one; together with the differing ids below, it
    // shows that a second test does not overwrite the first.
    EXPECT_EQ(notice.replacesID, 0u);
    EXPECT_EQ(notice.actions, (QStringList{"default", "Open"}));
    EXPECT_FALSE(notice.hints.contains("sound-name"));
  }
  EXPECT_NE(bus.server.notices[0].id, bus.server.notices[1].id);

  pane.setEnabled(false);
  EXPECT_FALSE(Preferences::notificationsEnabled());
  pane.setEnabled(true);
  EXPECT_TRUE(Preferences::notificationsEnabled());
  EXPECT_FALSE(pane.isDenied());
  QDBusConnection::disconnectFromBus("settings-notifications-client");
}

TEST(NotificationSettings, WithoutAServerNothingIsPostedOrShownAndTheBadgeGoesAtOnce) {
  testing::ScopedHome home;
  testing::PrivateBus bus;
  // Two named connections make the application and the dock separate peers, so badge updates
  // really travel over the bus.
  auto app = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "settings-badge-app");
  auto dockBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "settings-badge-dock");
  testing::FakeDock dock(dockBus);
  // The dock has to be listening before the badge is set, or the first update would be missed and
  // the count below would be wrong.
  ASSERT_TRUE(dock.isListening());
  auto model = modelOver(home.home(), app);
  SettingsBindings bindings;
  NotificationSettingsModel pane;
  pane.setApp(model.get());
  pane.setBindings(&bindings);

  pane.shown();
  pane.setEnabled(true);
  pane.sendTest();
  // Showing the pane, switching on and sending the test each read the status again, and with no
  // server it stays undecided, which is not the same as denied.
  EXPECT_EQ(pane.status(), NotificationAuthorization::notDetermined);
  EXPECT_FALSE(pane.isDenied());

  // Setting 12 directly is the first update and switching the badge off sends the second, hence
  // two updates and the zero at index 1.
  model->desktop().setLauncherBadge(12);
  pane.setDockBadge(false);
  EXPECT_FALSE(Preferences::showDockBadge());
  ASSERT_TRUE(waitUntil([&] { return dock.updates.size() == 2; }));
  EXPECT_EQ(dock.updates[1].properties["count"].toLongLong(), 0);
  EXPECT_FALSE(dock.updates[1].properties["count-visible"].toBool());
  pane.setDockBadge(true);  // the count comes back with the next update only
  // Nothing should arrive, so there is no condition to wait for; events run for a while to give an
  // unwanted third update time to show up.
  testing::processEventsFor(100ms);
  EXPECT_EQ(dock.updates.size(), 2u);
  // The model goes first because its services were built on the connection dropped next.
  model.reset();
  QDBusConnection::disconnectFromBus("settings-badge-app");
  QDBusConnection::disconnectFromBus("settings-badge-dock");
}

}  // namespace
}  // namespace quillmere
