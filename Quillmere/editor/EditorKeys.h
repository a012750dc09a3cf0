#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QQuickItem;

namespace quillmere::editor {

class EditorController;

// The message editor's keys, as an event filter on its text item:
// - Ctrl+B, Ctrl+I and Ctrl+U format through the controller, once: the text
//   item never claims them ahead of the application's shortcuts (the X11 key
//   scheme would take Ctrl+U, and Ctrl+K, to delete text), so the Format
//   menu's shortcut fires when there is one, and this filter acts otherwise;
// - Ctrl+K is left to the application (the command palette) and never
//   deletes text;
// - paste goes through the controller's cleaning;
// - a selection stays as the keyboard leaves the item (persistentSelection
//   set), for the formatting bar's buttons that act on it.
// Lives as long as the item; main thread only.
class EditorKeys : public QObject {
  Q_OBJECT

 public:
  // Installs the filter on `item`, which owns it.
  static EditorKeys* install(QQuickItem* item, EditorController* controller);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EditorKeys(QQuickItem* item, EditorController* controller);
  // The item takes the focus-out event with its selection kept; false,
  // leaving the event to it, when there is none to keep.
  static bool keepSelection(QObject* watched, QEvent* event);

  QPointer<EditorController> controller_;
};

// Whether the editor gives `event` up to the application's shortcuts.
bool isGivenUpShortcut(const QKeyEvent& event);

}  // namespace quillmere::editor
