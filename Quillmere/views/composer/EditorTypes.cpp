#include "views/composer/EditorTypes.h"

#include <QJSEngine>

#include "models/app/AccentStore.h"
#include "views/design/SharedWithQml.h"

namespace quillmere {

editor::TextFormattingCommands* TextFormattingCommandsForeign::create(QQmlEngine*, QJSEngine*) {
  return sharedWithQml(editor::TextFormattingCommands::instance());
}

MessageEditorSetup* MessageEditorSetup::create(QQmlEngine*, QJSEngine*) {
  static MessageEditorSetup setup;
  return sharedWithQml(setup);
}

void MessageEditorSetup::attach(QQuickItem* textItem, editor::EditorController* controller) {
  if (!textItem || !controller) return;
  // The accent of now: a later change of the choice leaves this editor's links as they are.
  const AccentStore& accent = AccentStore::shared();
  controller->setLinkColors(accent.accent(false), accent.accent(true));
  editor::TextFormattingCommands::instance().attach(textItem, controller);
}

}  // namespace quillmere
