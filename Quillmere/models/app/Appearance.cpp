/*
 * Decides whether the application draws dark, from a forced mode or the desktop's preference.
 * Calls to apply() and changes of the desktop both end in update(), which signals when the result
 * differs.
 */
#include "models/app/Appearance.h"

#include <QCoreApplication>

#include "desktop/SystemColorScheme.h"

namespace quillmere {

namespace {
// The pointer turns null when the controller is destroyed, so shared() then creates a new one.
QPointer<Appearance>& installed() {
  static QPointer<Appearance> appearance;
  return appearance;
}
}  // namespace

Appearance::Appearance(SystemColorScheme* system, QObject* parent)
    : QObject(parent), system_(system), mode_(Preferences::appearance()) {
  if (system) connect(system, &SystemColorScheme::changed, this, &Appearance::update);
  // Set directly, since nobody can be connected yet.
  dark_ = wantsDark();
}

Appearance* Appearance::shared() {
  if (!installed()) {
    auto* application = QCoreApplication::instance();
    auto* portal = new PortalColorScheme(QDBusConnection::sessionBus(), application);
    installed() = new Appearance(portal, application);
  }
  return installed();
}

void Appearance::installShared(Appearance* appearance) { installed() = appearance; }

QString Appearance::modeName() const { return QString::fromUtf8(Preferences::rawValue(mode_).data(), qsizetype(Preferences::rawValue(mode_).size())); }

void Appearance::apply(Preferences::Appearance mode) {
  if (mode != mode_) {
    mode_ = mode;
    Q_EMIT modeChanged();
  }
  update();
}

bool Appearance::wantsDark() const {
  switch (mode_) {
    case Preferences::Appearance::light: return false;
    case Preferences::Appearance::dark: return true;
    case Preferences::Appearance::system: break;
  }
  // Without a desktop source the result is light.
  return system_ && system_->prefersDark();
}

void Appearance::update() {
  bool dark = wantsDark();
  if (dark == dark_) return;
  dark_ = dark;
  Q_EMIT darkChanged();
}

}  // namespace quillmere
