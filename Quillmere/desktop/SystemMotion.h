#pragma once

#include <QDBusConnection>
#include <QObject>

namespace quillmere {

// Whether the desktop asks applications for less motion. Models and the
// design system take this interface so that they run with a fake. Main
// thread only.
class SystemMotion : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool prefersReducedMotion() const = 0;

 Q_SIGNALS:
  // prefersReducedMotion() changed.
  void changed();
};

// The desktop's animation switch through the XDG desktop portal's settings
// ("org.gnome.desktop.interface" / "enable-animations": false asks for less
// motion). Until the portal answers, and where the desktop says nothing,
// motion is not reduced. Follows SettingChanged.
class PortalMotion : public SystemMotion {
  Q_OBJECT
 public:
  explicit PortalMotion(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
  bool prefersReducedMotion() const override { return reduced_; }

 private:
  bool reduced_ = false;
};

}  // namespace quillmere
