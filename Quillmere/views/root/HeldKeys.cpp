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
  auto held = held_.find(id);
  const bool disguised =
      type != QEvent::KeyRelease && held != held_.end() && held->second.released == key->timestamp();
  const bool repeat = key->isAutoRepeat() || disguised;
  if (!repeat) {
    if (type == QEvent::KeyPress) {
      held_[id] = Held{focus, std::nullopt};
      return false;
    }
    if (type != QEvent::KeyRelease || held == held_.end()) return false;
    held->second.released = key->timestamp();
    return held->second.focus.data() != focus;
  }
  // A repeat: of a key that went down before this application had the
  // keyboard, or while something else had it, it has nowhere it belongs.
  if (held != held_.end() && type == QEvent::KeyPress) held->second.released.reset();
  if (held != held_.end() && held->second.focus.data() == focus) return false;
  // Claimed, the override keeps the key from the shortcuts as well.
  if (type == QEvent::ShortcutOverride) event->accept();
  return true;
}

}  // namespace quillmere
