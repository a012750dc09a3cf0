#include "app/WindowActivation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include "app/WindowPlacement.h"

namespace quillmere {

WindowActivation::WindowActivation(QObject* parent) : QObject(parent) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
}

bool WindowActivation::eventFilter(QObject* watched, QEvent* event) {
  // Sent while the window still has the keyboard: the platform tells of its
  // loss only later.
  if (event->type() == QEvent::Hide && watched->isWindowType()) {
    auto* window = static_cast<QWindow*>(watched);
    if (WindowPlacement::isPlacedWindow(window) && QGuiApplication::focusWindow() == window)
      if (QWindow* owner = WindowPlacement::owner(window)) owner->requestActivate();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillmere
