/*
 * Routes the formatting commands to the controller of the text item that last took the keyboard
 * focus. attach() ties an item's focus, destruction and window changes to setEditor(), and
 * followWindow() watches where the window's focus goes to decide when the commands are let go. The
 * command methods forward to that one controller and do nothing without one.
 */
#include "editor/TextFormattingCommands.h"

#include <QQuickItem>
#include <QQuickWindow>

#include "editor/EditorController.h"
#include "editor/EditorKeys.h"

namespace quillmere::editor {

// Climbs the visual parents, starting with the item itself, and matches class names at run time,
// which needs no private Qt header. A null item gives false.
bool isInPopup(const QQuickItem* item) {
  for (; item; item = item->parentItem()) {
    // Popups (menus, dialogs, tooltips) live in the window's overlay.
    if (item->inherits("QQuickOverlay") || item->inherits("QQuickPopupItem")) return true;
  }
  return false;
}

TextFormattingCommands::TextFormattingCommands(QObject* parent) : QObject(parent) {}

TextFormattingCommands& TextFormattingCommands::instance() {
  static auto* commands = new TextFormattingCommands;
  return *commands;
}

void TextFormattingCommands::setEditor(EditorController* editor) {
  if (editor_ == editor) return;
  // A lambda can't be named to disconnect it, so the null slot drops whatever this object
  // connected to the old editor's signal.
  if (editor_) disconnect(editor_, &QObject::destroyed, this, nullptr);
  editor_ = editor;
  if (editor_) connect(editor_, &QObject::destroyed, this, [this] { setEditor(nullptr); });
  Q_EMIT editorChanged();
}

void TextFormattingCommands::attach(QQuickItem* textItem, EditorController* controller) {
  if (!textItem || !controller) return;
  EditorKeys::install(textItem, controller);
  QPointer<QQuickItem> item(textItem);
  QPointer<EditorController> editor(controller);
  connect(textItem, &QQuickItem::activeFocusChanged, this, [this, item, editor](bool focused) {
    // Losing focus is ignored here, since the signal doesn't tell where it went; followWindow()
    // decides that.
    if (focused && item && editor) setEditor(editor);
  });
  connect(textItem, &QObject::destroyed, this, [this, editor] {
    // Another editor may hold the commands by now and must keep them.
    if (editor_ == editor) setEditor(nullptr);
  });
  connect(textItem, &QQuickItem::windowChanged, this,
          [this, item, editor](QQuickWindow* window) { followWindow(item, editor, window); });
  // windowChanged reports later changes only, so a window the item already has is followed here.
  followWindow(textItem, controller, textItem->window());
  if (textItem->hasActiveFocus()) setEditor(controller);
}

void TextFormattingCommands::followWindow(QQuickItem* textItem, EditorController* controller, QQuickWindow* window) {
  if (!window || !textItem) return;
  QPointer<QQuickItem> item(textItem);
  QPointer<EditorController> editor(controller);
  connect(window, &QQuickWindow::activeFocusItemChanged, textItem, [this, item, editor, window] {
    QQuickItem* focused = window->activeFocusItem();
    // A menu or dialog borrows the focus; the window losing it keeps it too.
    if (!focused || !item || focused == item || isInPopup(focused)) return;
    if (editor_ == editor) setEditor(nullptr);
  });
}

void TextFormattingCommands::bold() {
  if (editor_) editor_->toggleBold();
}
void TextFormattingCommands::italic() {
  if (editor_) editor_->toggleItalic();
}
void TextFormattingCommands::underline() {
  if (editor_) editor_->toggleUnderline();
}
void TextFormattingCommands::bigger() {
  if (editor_) editor_->bigger();
}
void TextFormattingCommands::smaller() {
  if (editor_) editor_->smaller();
}
void TextFormattingCommands::alignLeft() {
  if (editor_) editor_->align(Qt::AlignLeft);
}
void TextFormattingCommands::alignCenter() {
  if (editor_) editor_->align(Qt::AlignHCenter);
}
void TextFormattingCommands::alignRight() {
  if (editor_) editor_->align(Qt::AlignRight);
}

}  // namespace quillmere::editor
