/*
 * Runs the desktop's actions against fakes on a private bus, and the clipboard and link rules with
 * no bus at all. Calls over D-Bus are asynchronous, so those tests use one connection for the fake
 * service and one for the application, and run the event loop until the fake has recorded the
 * call. The fakes live in an inner scope that ends before their connections are closed by name.
 */
#include "desktop/SystemDesktop.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDBusConnectionInterface>
#include <QGuiApplication>

#include "tests/support/PrivateBus.h"
#include "tests/support/qt/FakeDock.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

// Serves the file manager's interface on the private bus.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown;

 public Q_SLOTS:
  void ShowItems(const QStringList& uris, const QString& startupID) { shown += uris; }
};

TEST(SystemDesktopTest, ShowInFolderAsksTheFileManagerToSelectTheFile) {
  testing::PrivateBus bus;
  auto server = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "fm-server");
  auto client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "fm-client");
  {
    FakeFileManager manager;
    // The object is in place before the service name is claimed, and both before the call, since
    // an unanswered name would send showInFolder to its fallback and open a real folder.
    ASSERT_TRUE(server.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
    SystemDesktop desktop(client);
    // The file need not exist: only its URI travels to the file manager.
    desktop.showInFolder("/tmp/Report 2026.pdf");
    ASSERT_TRUE(testing::waitUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{"file:///tmp/Report 2026.pdf"});
  }
  QDBusConnection::disconnectFromBus("fm-server");
  QDBusConnection::disconnectFromBus("fm-client");
}

TEST(SystemDesktopTest, TheLauncherBadgeReachesADockOnTheBus) {
  // The clipboard and window functions need a QGuiApplication, so a test runner with a plain
  // QCoreApplication fails here.
  ASSERT_TRUE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
  testing::PrivateBus bus;
  auto app = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "desktop-badge-app");
  auto dockBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "desktop-badge-dock");
  {
    testing::FakeDock dock(dockBus);
    ASSERT_TRUE(dock.isListening());
    SystemDesktop desktop(app);
    desktop.setLauncherBadge(42);
    desktop.setLauncherBadge(0);
    // Both updates are awaited before either is looked at, since the checks below index into the
    // list by the order of sending.
    ASSERT_TRUE(testing::waitUntil([&] { return dock.updates.size() == 2; }));
    EXPECT_EQ(dock.updates[0].properties["count"].toLongLong(), 42);
    EXPECT_TRUE(dock.updates[0].properties["count-visible"].toBool());
    // A count of 0 hides the badge instead of showing a zero.
    EXPECT_FALSE(dock.updates[1].properties["count-visible"].toBool());
  }
  QDBusConnection::disconnectFromBus("desktop-badge-app");
  QDBusConnection::disconnectFromBus("desktop-badge-dock");
}

TEST(SystemDesktopTest, CopiesToTheClipboard) {
  // No connection of this name was ever opened, so the bus object is unconnected; copying text
  // does not depend on it.
  SystemDesktop desktop(QDBusConnection(QStringLiteral("no-such-connection")));
  desktop.copyToClipboard("482 913");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "482 913");
}

TEST(SystemDesktopTest, OnlyWebAndMailAddressesAreOpened) {
  SystemDesktop desktop(QDBusConnection(QStringLiteral("no-such-connection")));
  // The first three carry a scheme that is not allowed, the last two carry none. Only refused
  // addresses are listed, so the test starts no browser or mail program.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "not a url at all", ""})
    EXPECT_FALSE(desktop.openURL(url)) << url;
}

}  // namespace
}  // namespace quillmere

#include "SystemDesktop_test.moc"
