/*
 * Answers the palette key's ShortcutOverride at the window, before the focused item can claim it;
 * other events pass through.
 */
#include "views/root/ReservedKeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QWindow>

#include "models/palette/MenuCommands.h"

namespace quillmere {

namespace {

bool isReserved(const QKeyEvent& event) {
  static const QKeySequence palette(QString::fromLatin1(MenuCommands::kCommandPaletteKey));
  // A keypad flag would make the combination unequal to the palette's; the other modifiers must
  // match exactly.
  const QKeyCombination pressed(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
  return QKeySequence(pressed) == palette;
}

}  // namespace

ReservedKeys* ReservedKeys::install(QWindow* window) {
  auto* keys = new ReservedKeys(window);
  window->installEventFilter(keys);
  return keys;
}

bool ReservedKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && isReserved(*static_cast<QKeyEvent*>(event))) {
    // Left unclaimed, the key goes to the window's shortcut.
    event->ignore();
    // True ends delivery here; ignoring alone would still let the focused item accept the
    // override.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillmere
