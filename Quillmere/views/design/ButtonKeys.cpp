#include "views/design/ButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace quillmere {

namespace {

// The button a click key went down on, until the key comes up.
QPointer<QQuickItem>& pressedButton() {
  static QPointer<QQuickItem> button;
  return button;
}

// Hands the button Space going down or up: what it does for Space (pressed
// look, click on release, auto-repeat) it does for Return.
void sendSpace(QQuickItem* button, QEvent::Type type) {
  QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(button, &space);
}

}  // namespace

void ButtonKeys::install() {
  static ButtonKeys* keys = nullptr;
  auto* application = QCoreApplication::instance();
  if (keys || !application) return;
  keys = new ButtonKeys(application);
  application->installEventFilter(keys);
}

bool ButtonKeys::clicks(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool ButtonKeys::takesClickKeys(const QQuickItem* item) {
  // Qt Quick's buttons share one base, whose header is private.
  if (!item || !item->inherits("QQuickAbstractButton")) return false;
  if (!item->isEnabled() || !item->isVisible()) return false;
  // A ticked menu entry is still a command; a switch or box is not.
  return !item->property("checkable").toBool() || item->inherits("QQuickMenuItem");
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (!clicks(*key)) return QObject::eventFilter(watched, event);
  // A key reaches its window before the window's items; the question
  // whether it is a shortcut may go to the focused item alone.
  QQuickItem* button = nullptr;
  if (auto* window = qobject_cast<QQuickWindow*>(watched))
    button = window->activeFocusItem();
  else if (auto* item = qobject_cast<QQuickItem*>(watched); item && type == QEvent::ShortcutOverride && item->hasActiveFocus())
    button = item;
  else
    return QObject::eventFilter(watched, event);

  if (type == QEvent::KeyRelease) {
    QPointer<QQuickItem> pressed = pressedButton();
    if (!pressed) return QObject::eventFilter(watched, event);
    if (!key->isAutoRepeat()) {
      pressedButton() = nullptr;
      sendSpace(pressed, QEvent::KeyRelease);
    }
    return true;
  }
  if (!takesClickKeys(button)) return QObject::eventFilter(watched, event);
  // Claimed before the shortcuts are asked, so none of them runs on it.
  key->accept();
  if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
    pressedButton() = button;
    sendSpace(button, QEvent::KeyPress);
  }
  return true;
}

}  // namespace quillmere
