#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace quillmere::editor {

class EditorController;

// The Format menu's side of the message editor. The menu bar's Bold,
// Italic, Underline, Bigger, Smaller and alignment items call these
// commands and take `enabled` as their enabled state: they act on the
// message editor that has the keyboard focus, through its controller, and do
// nothing while none has it. An editor keeps the commands while a menu or
// another popup has the focus, and loses them when another item of its
// window takes it or it goes away. Main thread only.
class TextFormattingCommands : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool enabled READ enabled NOTIFY editorChanged)
  Q_PROPERTY(quillmere::editor::EditorController* editor READ editor NOTIFY editorChanged)

 public:
  explicit TextFormattingCommands(QObject* parent = nullptr);

  // The application's commands, made on first use.
  static TextFormattingCommands& instance();

  bool enabled() const { return editor_ != nullptr; }
  EditorController* editor() const { return editor_; }

  // Makes `textItem` (the editor's text item, which outlives nothing it is
  // given here) a message editor over `controller`: its keys (see
  // EditorKeys) and its focus, which hands these commands to `controller`.
  Q_INVOKABLE void attach(QQuickItem* textItem, quillmere::editor::EditorController* controller);

  Q_INVOKABLE void bold();
  Q_INVOKABLE void italic();
  Q_INVOKABLE void underline();
  Q_INVOKABLE void bigger();
  Q_INVOKABLE void smaller();
  Q_INVOKABLE void alignLeft();
  Q_INVOKABLE void alignCenter();
  Q_INVOKABLE void alignRight();

  // Which editor the commands act on; attach() follows focus with it.
  void setEditor(EditorController* editor);

 Q_SIGNALS:
  void editorChanged();

 private:
  void followWindow(QQuickItem* textItem, EditorController* controller, QQuickWindow* window);

  QPointer<EditorController> editor_;
};

// Whether `item` belongs to a popup (a menu, a dialog) over its window.
bool isInPopup(const QQuickItem* item);

}  // namespace quillmere::editor
