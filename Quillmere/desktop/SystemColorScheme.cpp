/*
 * Reduces the portal's colour scheme value to a dark-or-light flag and signals only when that flag
 * flips.
 */
#include "desktop/SystemColorScheme.h"

#include "desktop/PortalSetting.h"

namespace quillmere {

namespace {
constexpr uint kPrefersDark = 1;
}  // namespace

PortalColorScheme::PortalColorScheme(const QDBusConnection& bus, QObject* parent) : SystemColorScheme(parent) {
  auto* setting = new PortalSetting(bus, "org.freedesktop.appearance", "color-scheme", this);
  connect(setting, &PortalSetting::changed, this, [this, setting] {
    bool ok = false;
    const uint scheme = setting->value().toUInt(&ok);
    const bool dark = ok && scheme == kPrefersDark;
    // A value that is no number counts as light, and a move from 0 to 2 stays light and emits
    // nothing.
    if (dark == dark_) return;
    dark_ = dark;
    Q_EMIT changed();
  });
}

}  // namespace quillmere
