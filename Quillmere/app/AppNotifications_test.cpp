// New-mail notifications as the application wires them: the model over
// the desktop's notification server (a recording one on a private bus) and
// the real desktop, so that "Copy Code" reaches the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "desktop/FreedesktopNotifications.h"
#include "desktop/SystemDesktop.h"
#include "models/app/AppModel.h"
#include "models/commands/NotificationCommands.h"
#include "store/BodyState.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/FakeNotificationServer.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::waitUntil;

TEST(AppNotifications, CopyCodePutsTheCodeOnTheClipboard) {
  testing::NotificationServerBus bus{"app-notifications"};
  ASSERT_TRUE(bus.ready());
  testing::ScopedHome home;
  AppModelOptions options;
  options.directory = home.home() / "data";
  options.desktop = std::make_shared<SystemDesktop>(bus.client);
  options.notifications = std::make_shared<FreedesktopNotifications>(bus.client, [] { return false; });
  AppModel model(options);
  NotificationCommands::attach(model);
  Store& store = *model.store();
  testing::addTestAccount(store, "acct", "me@example.com");
  auto inbox = testing::addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  model.notifyNewMail();  // the first pass records the marker
  testing::addTestMessage(store, {.folderID = inbox, .threadKey = "t", .subject = "Sign in",
                                  .date = Date::now().secondsSince1970 - 60, .bodyState = BodyState::stored,
                                  .snippet = "Your code: 482 913"});
  model.notifyNewMail();
  ASSERT_TRUE(waitUntil([&] { return bus.server.notices.size() == 1; }));
  testing::processEventsFor(std::chrono::milliseconds(100));  // the server's id comes back

  QGuiApplication::clipboard()->clear();
  Q_EMIT bus.server.ActionInvoked(bus.server.notices[0].id, "copy");
  ASSERT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == "482913"; }));
}

}  // namespace
}  // namespace quillmere
