#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QObject>

#include "desktop/NotificationCenter.h"

namespace quillmere {

// Notifications through the desktop's notification server
// (org.freedesktop.Notifications): a request is one Notify call with the
// title as summary and the subtitle as the body's first line, its
// category's buttons plus "default" (a click on the notification), and the
// hints category, desktop-entry and sound-name. Our identifiers are mapped to
// the ids the server returns, so a repeated identifier replaces its
// notification and the server's ActionInvoked signals find their request;
// signals about ids that are not ours (every application's go to all
// listeners) are ignored. While the application is active nothing is sent
// but requests marked to be shown then.
// Without a server requests are lost silently. Main thread only.
class FreedesktopNotifications : public QObject, public NotificationCenter {
  Q_OBJECT

 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";
  static constexpr const char* kDesktopEntry = "org.quillmere.Quillmere";

  // `isActive` says whether the application is in front; absent: the
  // QGuiApplication's state (never active without one).
  explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    std::function<bool()> isActive = {}, QObject* parent = nullptr);

  void setCategories(std::vector<NotificationCategory> categories) override;
  void add(const NotificationRequest& request) override;
  void setResponseHandler(ResponseHandler handler) override;
  // Authorized while a server owns the service's name on the bus, else not
  // determined. Asks the bus daemon, synchronously.
  NotificationAuthorization authorization() const override;

 private Q_SLOTS:
  void actionInvoked(uint id, const QString& action);
  void activationToken(uint id, const QString& token);
  void notificationClosed(uint id, uint reason);

 private:
  void forget(uint id);

  QDBusConnection bus_;
  std::function<bool()> isActive_;
  std::vector<NotificationCategory> categories_;
  ResponseHandler handler_;
  // The server shows markup in bodies unless it says otherwise; until it
  // answers, text is escaped as if it did.
  bool bodyMarkup_ = true;

  struct Shown {
    std::string identifier;
    std::map<std::string, std::string> userInfo;
    std::string token;  // the server's activation token, once sent
  };
  std::map<uint, Shown> shown_;           // by the server's id
  std::map<std::string, uint> serverIDs_;  // our identifier → the server's id
};

}  // namespace quillmere
