#include "models/settings/NotificationSettingsModel.h"

#include "models/app/AppModel.h"
#include "models/app/MailNotifications.h"
#include "models/settings/SettingsBindings.h"

namespace quillmere {

NotificationSettingsModel::NotificationSettingsModel(QObject* parent) : QObject(parent) {}

void NotificationSettingsModel::setApp(AppModel* app) {
  if (app_ == app) return;
  app_ = app;
  Q_EMIT appChanged();
}

void NotificationSettingsModel::setBindings(SettingsBindings* bindings) {
  if (bindings_ == bindings) return;
  bindings_ = bindings;
  Q_EMIT bindingsChanged();
}

NotificationAuthorization NotificationSettingsModel::read() const {
  return app_ ? app_->notifications().center().authorization() : NotificationAuthorization::notDetermined;
}

void NotificationSettingsModel::refresh() {
  auto status = read();
  if (status == status_) return;
  status_ = status;
  Q_EMIT statusChanged();
}

void NotificationSettingsModel::shown() { refresh(); }

void NotificationSettingsModel::setEnabled(bool on) {
  if (bindings_) bindings_->setNotificationsEnabled(on);
  // Where the status is undecided the desktop would be asked here; this
  // one has nothing to ask, so the status is read again either way.
  if (on) refresh();
}

void NotificationSettingsModel::setDockBadge(bool on) {
  if (bindings_) bindings_->setShowDockBadge(on);
  if (!on && app_) app_->desktop().setLauncherBadge(0);
}

void NotificationSettingsModel::sendTest() {
  if (!app_) return;
  switch (read()) {
    case NotificationAuthorization::authorized:
    case NotificationAuthorization::provisional:
      app_->notifications().postTest();
      return;
    case NotificationAuthorization::denied:
    case NotificationAuthorization::notDetermined:
    case NotificationAuthorization::ephemeral:
      // Denied, or asked and (with nothing to ask) not granted.
      refresh();
      return;
  }
}

AppModel* NotificationSettingsModel::app() const { return app_; }

}  // namespace quillmere
