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
  if (!watched->isWindowType()) return QObject::eventFilter(watched, event);
  auto* window = static_cast<QWindow*>(watched);
  // Sent before the window is mapped: the keyboard is still where it was.
  if (event->type() == QEvent::Show && window->type() == Qt::Tool)
    keyboardBefore_.insert(window, QGuiApplication::focusWindow());
  // Sent while the window still has the keyboard: the platform tells of its
  // loss only later.
  if (event->type() == QEvent::Hide) {
    const QPointer<QWindow> before = keyboardBefore_.take(window);
    if (QGuiApplication::focusWindow() == window) {
      QWindow* owner = WindowPlacement::isPlacedWindow(window) ? WindowPlacement::owner(window) : before.data();
      if (owner && owner != window && owner->isVisible()) owner->requestActivate();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillmere
