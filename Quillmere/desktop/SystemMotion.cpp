#include "desktop/SystemMotion.h"

#include "desktop/PortalSetting.h"

namespace quillmere {

PortalMotion::PortalMotion(const QDBusConnection& bus, QObject* parent) : SystemMotion(parent) {
  auto* setting = new PortalSetting(bus, "org.gnome.desktop.interface", "enable-animations", this);
  connect(setting, &PortalSetting::changed, this, [this, setting] {
    const QVariant& value = setting->value();
    // Only a plain "false" turns animations off; anything else leaves them.
    const bool reduced = value.userType() == QMetaType::Bool && !value.toBool();
    if (reduced == reduced_) return;
    reduced_ = reduced;
    Q_EMIT changed();
  });
}

}  // namespace quillmere
