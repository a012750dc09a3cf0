#include "views/root/HeldKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace quillmere {

namespace {

// The physical key where the platform names it (X11's key code), else the
// key as Qt reads it (events made by tests).
quint32 keyOf(const QKeyEvent& event) {
  return event.nativeScanCode() != 0 ? event.nativeScanCode() : static_cast<quint32>(event.key()) | 0x80000000u;
}

}  // namespace

HeldKeys* HeldKeys::install(QObject* owner) {
  auto* keys = new HeldKeys(owner);
  QCoreApplication::instance()->installEventFilter(keys);
  return keys;
}

bool HeldKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Each key event reaches its window first, then the window's items.
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) ||
      !watched->isWindowType())
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const quint32 id = keyOf(*key);
  QObject* focus = QGuiApplication::focusObject();
  const auto held = heldBy_.find(id);
  if (!key->isAutoRepeat()) {
    if (type == QEvent::KeyPress) heldBy_[id] = focus;
    if (type != QEvent::KeyRelease || held == heldBy_.end()) return false;
    const bool elsewhere = held->second.data() != focus;
    heldBy_.erase(held);
    return elsewhere;
  }
  // A repeat: of a key that went down before this application had the
  // keyboard, or while something else had it, it has nowhere it belongs.
  if (held != heldBy_.end() && held->second.data() == focus) return false;
  // Claimed, the override keeps the key from the shortcuts as well.
  if (type == QEvent::ShortcutOverride) event->accept();
  return true;
}

}  // namespace quillmere
