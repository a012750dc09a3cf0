#pragma once

#include <memory>
#include <vector>

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "tests/support/PrivateBus.h"

namespace quillmere::testing {

// A notification server (org.freedesktop.Notifications) that records every
// Notify call and answers with ids counting from 1. Tests emit its signals
// to act as the user. Main thread.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Notice {
    QString appName;
    uint replacesID = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    uint id = 0;  // the id answered
  };

  std::vector<Notice> notices;
  QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};

 public Q_SLOTS:
  uint Notify(const QString& appName, uint replacesID, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
  QStringList GetCapabilities() { return capabilities; }
  void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

 Q_SIGNALS:
  void ActionInvoked(uint id, const QString& action);
  void ActivationToken(uint id, const QString& token);
  void NotificationClosed(uint id, uint reason);

 private:
  uint nextID_ = 1;
};

// A private bus on which `server` holds the notification service's name and
// path, and a client connection for the code under test. `name` keeps the
// connections of one fixture apart from another's.
class NotificationServerBus {
 public:
  explicit NotificationServerBus(const QString& name);
  ~NotificationServerBus();

  bool ready() const { return registered_; }

 private:
  PrivateBus bus_;
  QString name_;
  QDBusConnection serverConnection_;

 public:
  FakeNotificationServer server;
  QDBusConnection client;

 private:
  bool registered_ = false;
};

}  // namespace quillmere::testing
