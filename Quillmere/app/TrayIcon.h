#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>

#include "models/app/SettingsWatcher.h"

namespace quillmere {

class AppModel;

// The application's item in the desktop's tray: the mark with the unread
// inbox count, present while "showMenuBarItem" is on (read again whenever
// the settings file changes). A click asks for the panel at the item, or
// near the pointer when the tray does not say where the item is. Without a
// tray nothing shows and the application runs on. Main thread; needs a
// QApplication.
class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(AppModel* model, QObject* parent = nullptr);

  // Whether the setting asks for the item (a stored value that is not a
  // Boolean reads as on).
  static bool isWanted();
  bool isShown() const { return icon_.isVisible(); }
  const QSystemTrayIcon& icon() const { return icon_; }
  // The colour the count is drawn in: the panel's text colour.
  void setColor(const QColor& color);

  // Brings the picture and tooltip up to date with the unread count, and
  // the item's presence up to date with the setting.
  void refresh();

 Q_SIGNALS:
  // The panel should open with its top edge near `at` (global coordinates).
  void panelRequested(QPoint at);

 private:
  void activate(QSystemTrayIcon::ActivationReason reason);

  AppModel* model_;
  QSystemTrayIcon icon_;
  SettingsWatcher settingsWatcher_;
  QColor color_ = Qt::black;
};

}  // namespace quillmere
