#include "app/WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace quillmere {

namespace {

constexpr const char* kPlacedProperty = "quillmerePlaced";

}  // namespace

bool WindowPlacement::isPlacedWindow(const QWindow* window) {
  if (!window->isTopLevel()) return false;
  switch (window->type()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
      return true;
    default:
      return false;
  }
}

QWindow* WindowPlacement::owner(const QWindow* window) {
  if (QWindow* parent = window->transientParent(); parent && parent->isVisible()) return parent;
  for (QWindow* other : QGuiApplication::topLevelWindows())
    if (other != window && other->isVisible() && other->objectName() == QLatin1String("mainWindow")) return other;
  return nullptr;
}

WindowPlacement::WindowPlacement(QObject* parent) : QObject(parent) {
  // The offscreen platform's screen is a nominal 800x600 that no one sees:
  // windows drawn there keep the size they ask for.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
}

QRect WindowPlacement::placed(QRect frame, const QRect& room, const std::optional<QRect>& over) {
  frame.setWidth(std::min(frame.width(), room.width()));
  frame.setHeight(std::min(frame.height(), room.height()));
  frame.moveCenter(over ? over->center() : room.center());
  frame.moveLeft(std::clamp(frame.left(), room.left(), room.x() + room.width() - frame.width()));
  frame.moveTop(std::clamp(frame.top(), room.top(), room.y() + room.height() - frame.height()));
  return frame;
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
  // The window is made but not yet mapped: where it is put now is where it
  // first appears.
  if (event->type() == QEvent::Show && watched->isWindowType()) {
    auto* window = static_cast<QWindow*>(watched);
    if (isPlacedWindow(window)) place(window);
  }
  return QObject::eventFilter(watched, event);
}

void WindowPlacement::place(QWindow* window) {
  const QWindow* over = owner(window);
  QScreen* screen = over ? over->screen() : window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QMargins margins = window->frameMargins();
  // A minimum larger than the screen gives way: the whole window stays in view.
  const QSize roomInside = room.size().shrunkBy(margins);
  window->setMinimumSize(window->minimumSize().boundedTo(roomInside));
  const bool first = !window->property(kPlacedProperty).toBool();
  window->setProperty(kPlacedProperty, true);
  const QRect frame = window->frameGeometry();
  if (!first && room.contains(frame)) return;
  std::optional<QRect> centre = frame;  // shown again: where it was
  if (first) centre = over ? std::optional(over->frameGeometry()) : std::nullopt;
  const QRect target = placed(frame, room, centre);
  if (target.size() != frame.size()) window->resize(target.size().shrunkBy(margins));
  window->setFramePosition(target.topLeft());
}

}  // namespace quillmere
