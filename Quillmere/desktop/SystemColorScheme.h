#pragma once

#include <QDBusConnection>
#include <QObject>

namespace quillmere {

// The desktop's light-or-dark preference. Models take this interface so that
// they run under a QCoreApplication with a fake. Main thread only.
class SystemColorScheme : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // True when the desktop asks applications for a dark appearance.
  virtual bool prefersDark() const = 0;

 Q_SIGNALS:
  // prefersDark() changed.
  void changed();
};

// The preference from the XDG desktop portal's settings interface
// ("org.freedesktop.appearance" / "color-scheme": 1 prefers dark, 0 and 2
// do not). Read without blocking: until the portal answers, and without a
// portal at all, the desktop counts as light. Follows SettingChanged.
class PortalColorScheme : public SystemColorScheme {
  Q_OBJECT
 public:
  explicit PortalColorScheme(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  bool prefersDark() const override { return dark_; }

 private:
  bool dark_ = false;
};

}  // namespace quillmere
