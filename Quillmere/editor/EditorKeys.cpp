#include "editor/EditorKeys.h"

#include <QKeyEvent>
#include <QQuickItem>

#include "editor/EditorController.h"

namespace quillmere::editor {

namespace {

// The key without the keypad flag: Ctrl plus a letter and nothing else.
int controlLetter(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  return modifiers == Qt::ControlModifier ? event.key() : 0;
}

}  // namespace

bool isGivenUpShortcut(const QKeyEvent& event) {
  switch (controlLetter(event)) {
    case Qt::Key_B:
    case Qt::Key_I:
    case Qt::Key_U:
    case Qt::Key_K:
      return true;
    default:
      return false;
  }
}

EditorKeys* EditorKeys::install(QQuickItem* item, EditorController* controller) {
  auto* keys = new EditorKeys(item, controller);
  item->installEventFilter(keys);
  return keys;
}

EditorKeys::EditorKeys(QQuickItem* item, EditorController* controller) : QObject(item), controller_(controller) {}

bool EditorKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) return keepSelection(watched, event);
  if (event->type() == QEvent::ShortcutOverride) {
    // Not claiming the key lets the application's shortcut have it.
    auto* key = static_cast<QKeyEvent*>(event);
    if (isGivenUpShortcut(*key)) {
      key->ignore();
      return true;
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress || !controller_) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->matches(QKeySequence::Paste)) {
    controller_->paste();
    key->accept();
    return true;
  }
  switch (controlLetter(*key)) {
    case Qt::Key_B:
      controller_->toggleBold();
      break;
    case Qt::Key_I:
      controller_->toggleItalic();
      break;
    case Qt::Key_U:
      controller_->toggleUnderline();
      break;
    case Qt::Key_K:
      break;
    default:
      return false;
  }
  key->accept();
  return true;
}

bool EditorKeys::keepSelection(QObject* watched, QEvent* event) {
  const int start = watched->property("selectionStart").toInt();
  const int end = watched->property("selectionEnd").toInt();
  if (start == end || !watched->property("persistentSelection").toBool()) return false;
  // The text item drops its selection as the keyboard leaves, whatever
  // persistentSelection says; the formatting bar's buttons, reached by Tab,
  // act on it. The item takes the event here, and gets its selection back,
  // the caret at the end it was.
  const int anchor = watched->property("cursorPosition").toInt() == start ? end : start;
  const int caret = anchor == start ? end : start;
  watched->event(event);
  QMetaObject::invokeMethod(watched, "select", Q_ARG(int, anchor), Q_ARG(int, caret));
  return true;
}

}  // namespace quillmere::editor
