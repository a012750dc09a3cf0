/*
 * Watches the application's events through one filter and turns key and pointer presses into a
 * single flag, signalling only when it flips.
 */
#include "views/design/KeyboardFocus.h"

#include <QCoreApplication>
#include <QEvent>

#include "views/design/SharedWithQml.h"

namespace quillmere {

KeyboardFocus& KeyboardFocus::instance() {
  static KeyboardFocus* focus = new KeyboardFocus;
  return *focus;
}

KeyboardFocus* KeyboardFocus::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

KeyboardFocus::KeyboardFocus() {
  // The filter is installed only here, so the first instance() call must come after the
  // application object exists, or the flag stays false.
  if (auto* application = QCoreApplication::instance()) application->installEventFilter(this);
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
  // Each event reaches its window before the window's items: one look per event.
  if (watched->isWindowType()) {
    switch (event->type()) {
      case QEvent::KeyPress: setKeyboardInUse(true); break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress: setKeyboardInUse(false); break;
      default: break;
    }
  }
  // QObject's filter returns false, so events are observed and still delivered.
  return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setKeyboardInUse(bool inUse) {
  if (inUse == isKeyboardInUse_) return;
  isKeyboardInUse_ = inUse;
  Q_EMIT isKeyboardInUseChanged();
}

}  // namespace quillmere
