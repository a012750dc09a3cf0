#pragma once

#include <QObject>
#include <QPointer>

#include "desktop/NotificationCenter.h"
#include "models/settings/SettingsBindings.h"

namespace quillmere {

class AppModel;

// What the Notifications pane does beyond its three stored switches (which
// the view binds to SettingsBindings): it reads whether the desktop shows
// the application's notifications, sends the test notification through
// the new-mail notifications, and takes the launcher badge away the moment
// its switch goes off. The desktop asks no permission, so "asking" only
// reads the status again; the denied state never arises here. Main thread
// only; the model and the bindings must outlive the pane.
class NotificationSettingsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::SettingsBindings* bindings READ bindings WRITE setBindings NOTIFY bindingsChanged)
  // Whether the desktop refused notifications: the pane's warning row.
  Q_PROPERTY(bool isDenied READ isDenied NOTIFY statusChanged)

 public:
  explicit NotificationSettingsModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  SettingsBindings* bindings() const { return bindings_; }
  void setBindings(SettingsBindings* bindings);

  // Not determined until the pane has been shown.
  NotificationAuthorization status() const { return status_; }
  bool isDenied() const { return status_ == NotificationAuthorization::denied; }

  // The view calls this each time the pane comes on screen.
  Q_INVOKABLE void shown();
  // "Notify me about new mail": stores the key; switching on reads the
  // status again.
  Q_INVOKABLE void setEnabled(bool on);
  // "Show unread count on the launcher icon": stores the key; off clears
  // the badge at once, on waits for the model's next badge update.
  Q_INVOKABLE void setDockBadge(bool on);
  // "Send a Test Notification": posted while the desktop shows
  // notifications, else the status is read again.
  Q_INVOKABLE void sendTest();

 Q_SIGNALS:
  void appChanged();
  void bindingsChanged();
  void statusChanged();

 private:
  void refresh();
  NotificationAuthorization read() const;

  QPointer<AppModel> app_;
  QPointer<SettingsBindings> bindings_;
  NotificationAuthorization status_ = NotificationAuthorization::notDetermined;
};

}  // namespace quillmere
