/*
 * Plays a notification server on a private bus: one connection exports the fake and owns the
 * service name, the other carries the client's calls, so these travel over D-Bus as between
 * processes.
 */
#include "tests/support/qt/FakeNotificationServer.h"

namespace quillmere::testing {

uint FakeNotificationServer::Notify(const QString& appName, uint replacesID, const QString& icon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout) {
  // A replacement keeps its id and uses up no new one: calls replacing 0, 1 and 0 are answered 1,
  // 1 and 2.
  uint id = replacesID ? replacesID : nextID_++;
  notices.push_back({appName, replacesID, icon, summary, body, actions, hints, timeout, id});
  return id;
}

NotificationServerBus::NotificationServerBus(const QString& name)
    : name_(name),
      serverConnection_(QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), name + "-server")),
      client(QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), name + "-client")) {
  // The object is exported before the name is taken, so a client that sees the name finds the
  // object there.
  registered_ = serverConnection_.isConnected() &&
                serverConnection_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                serverConnection_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

NotificationServerBus::~NotificationServerBus() {
  serverConnection_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  QDBusConnection::disconnectFromBus(name_ + "-server");
  QDBusConnection::disconnectFromBus(name_ + "-client");
}

}  // namespace quillmere::testing
