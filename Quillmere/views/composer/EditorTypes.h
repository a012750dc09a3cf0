#pragma once

#include <QColor>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "editor/EditorController.h"
#include "editor/TextFormattingCommands.h"

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// The message editor's controller, made by each MessageEditor.
struct EditorControllerForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::editor::EditorController)
  QML_NAMED_ELEMENT(EditorController)
};

// The Format menu's commands, one for the application.
struct TextFormattingCommandsForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::editor::TextFormattingCommands)
  QML_NAMED_ELEMENT(TextFormattingCommands)
  QML_SINGLETON

 public:
  static editor::TextFormattingCommands* create(QQmlEngine*, QJSEngine*);
};

// What a MessageEditor asks of the application when it is made: the accent
// of this moment as its link colour (both appearances) and the Format
// menu's commands for its text item. Main thread only.
class MessageEditorSetup : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  static MessageEditorSetup* create(QQmlEngine*, QJSEngine*);

  Q_INVOKABLE void attach(QQuickItem* textItem, quillmere::editor::EditorController* controller);
};

}  // namespace quillmere
