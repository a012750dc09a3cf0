/*
 * Prepares QML engines for the design and ties the Theme and Motion singletons to their outside
 * sources. Engine setup registers what views load through; the connect functions copy the current
 * values into the singletons, then keep them current by signal.
 */
#include "views/design/DesignSystem.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "desktop/SystemMotion.h"
#include "models/app/Appearance.h"
#include "views/design/ButtonKeys.h"
#include "views/design/ClosedNetwork.h"
#include "views/design/ControlsPalette.h"
#include "views/design/Motion.h"
#include "views/design/Theme.h"
#include "views/design/TintedImageProvider.h"
#include "views/design/Typography.h"

namespace quillmere {

void installDesignSystem(QQmlEngine& engine) {
  Typography::useInterfaceFont();
  followThemeWithControls();
  // A factory set earlier is kept. The engine does not own the factory, so one shared object can
  // serve several engines.
  if (!engine.networkAccessManagerFactory()) engine.setNetworkAccessManagerFactory(&ClosedNetworkFactory::shared());
  // The engine takes ownership of a provider, hence a new one for each engine; the check avoids
  // replacing one already registered.
  if (!engine.imageProvider(TintedImageProvider::kName))
    engine.addImageProvider(TintedImageProvider::kName, new TintedImageProvider);
  if (!engine.imageProvider(AppIconProvider::kName)) engine.addImageProvider(AppIconProvider::kName, new AppIconProvider);
  ButtonKeys::install();
}

void connectDesignSystem(Appearance& appearance, SystemMotion& motion) {
  Theme& theme = Theme::instance();
  // Set by hand first, because the signal reports only later changes.
  theme.setDark(appearance.isDark());
  // The lambda holds a reference to `appearance`, but Qt drops the connection when either sender
  // or receiver is destroyed, so it cannot run afterwards.
  QObject::connect(&appearance, &Appearance::darkChanged, &theme,
                   [&theme, &appearance] { theme.setDark(appearance.isDark()); });
  Motion& design = Motion::instance();
  design.setReduced(motion.prefersReducedMotion());
  QObject::connect(&motion, &SystemMotion::changed, &design,
                   [&design, &motion] { design.setReduced(motion.prefersReducedMotion()); });
}

void connectDesignSystem() {
  auto* application = QCoreApplication::instance();
  Q_ASSERT(application);
  connectDesignSystem(*Appearance::shared(), *new PortalMotion(QDBusConnection::sessionBus(), application));
}

}  // namespace quillmere
