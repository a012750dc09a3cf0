#include "desktop/SystemDesktop.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>

#include "tests/support/PrivateBus.h"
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
    ASSERT_TRUE(server.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
    SystemDesktop desktop(client);
    desktop.showInFolder("/tmp/Report 2026.pdf");
    ASSERT_TRUE(testing::waitUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{"file:///tmp/Report 2026.pdf"});
  }
  QDBusConnection::disconnectFromBus("fm-server");
  QDBusConnection::disconnectFromBus("fm-client");
}

TEST(SystemDesktopTest, OnlyWebAndMailAddressesAreOpened) {
  SystemDesktop desktop(QDBusConnection(QStringLiteral("no-such-connection")));
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "not a url at all", ""})
    EXPECT_FALSE(desktop.openURL(url)) << url;
}

}  // namespace
}  // namespace quillmere

#include "SystemDesktop_test.moc"
