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

}  // namespace quillmere::editor
