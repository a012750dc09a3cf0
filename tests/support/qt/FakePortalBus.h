#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "tests/support/PrivateBus.h"

namespace quillmere::testing {

// A private bus on which `portal`, a fake of the test's, answers as the
// desktop portal (org.freedesktop.portal.Desktop at its usual path), and a
// client connection that code under test reaches it through. `name` keeps
// the connections of one fixture apart from another's.
class FakePortalBus {
 public:
  FakePortalBus(QObject* portal, const QString& name)
      : name_(name),
        server(QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), name + "-server")),
        client(QDBusConnection::connectToBus(QString::fromStdString(bus_.address()), name + "-client")) {
    registered_ = server.isConnected() &&
                  server.registerObject("/org/freedesktop/portal/desktop", portal,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                  server.registerService("org.freedesktop.portal.Desktop");
  }
  ~FakePortalBus() {
    QDBusConnection::disconnectFromBus(name_ + "-server");
    QDBusConnection::disconnectFromBus(name_ + "-client");
  }

  // Whether the fake took the portal's name and path.
  bool ready() const { return registered_; }

 private:
  PrivateBus bus_;
  QString name_;

 public:
  QDBusConnection server;
  QDBusConnection client;

 private:
  bool registered_ = false;
};

}  // namespace quillmere::testing
