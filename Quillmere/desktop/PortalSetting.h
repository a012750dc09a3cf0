#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>

namespace quillmere {

// One value of the XDG desktop portal's settings interface
// (org.freedesktop.portal.Settings), read without blocking and followed
// through SettingChanged. The value is invalid until the portal answers, and
// stays so without a portal or when the desktop has no such setting. Main
// thread only.
class PortalSetting : public QObject {
  Q_OBJECT
 public:
  PortalSetting(const QDBusConnection& bus, QString group, QString key, QObject* parent = nullptr);

  const QVariant& value() const { return value_; }

 Q_SIGNALS:
  // value() changed.
  void changed();

 private Q_SLOTS:
  void settingChanged(const QDBusMessage& message);

 private:
  void read(const char* method);
  void take(const QVariant& value);

  QDBusConnection bus_;
  const QString group_;
  const QString key_;
  QVariant value_;
};

}  // namespace quillmere
