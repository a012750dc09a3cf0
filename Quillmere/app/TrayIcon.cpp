/*
 * Keeps the tray item in step with the unread count, the settings file and the chosen colour, and
 * turns clicks into a request for the panel. Changes to these inputs all end in refresh(), which
 * works out picture, tooltip and presence afresh from current values, so the signals need carry no
 * data.
 */
#include "app/TrayIcon.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include "desktop/MenuBarLabel.h"
#include "models/app/AppModel.h"
#include "models/app/Preferences.h"
#include "platform/Settings.h"

namespace quillmere {

TrayIcon::TrayIcon(AppModel* model, QObject* parent)
    : QObject(parent), model_(model), settingsWatcher_(Settings::standard().file()) {
  connect(model, &AppModel::countsChanged, this, &TrayIcon::refresh);
  connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::activate);
  connect(&settingsWatcher_, &SettingsWatcher::changed, this, &TrayIcon::refresh);
  refresh();
}

bool TrayIcon::isWanted() { return Preferences::showMenuBarItem(); }

void TrayIcon::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  refresh();
}

void TrayIcon::refresh() {
  const int count = model_->totalInboxUnread();
  QImage picture = MenuBarLabel::image(MenuBarLabel::text(count), color_);
  if (!picture.isNull()) {
    icon_.setIcon(QIcon(QPixmap::fromImage(picture)));
  } else {
    // With a null picture a theme icon stands in: a count of 0 gives the plain mail icon, 3 the
    // unread one.
    icon_.setIcon(QIcon::fromTheme(count <= 0 ? QStringLiteral("mail-message") : QStringLiteral("mail-unread-new")));
  }
  icon_.setToolTip(MenuBarLabel::accessibleText(count));
  // Asked anew at each refresh, so a tray that starts later is noticed at the next count, colour
  // or settings change.
  const bool wanted = isWanted() && QSystemTrayIcon::isSystemTrayAvailable();
  if (wanted != icon_.isVisible()) icon_.setVisible(wanted);
}

void TrayIcon::activate(QSystemTrayIcon::ActivationReason reason) {
  if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
  const QRect at = icon_.geometry();
  Q_EMIT panelRequested(at.isValid() ? at.bottomLeft() : QCursor::pos());
}

}  // namespace quillmere
