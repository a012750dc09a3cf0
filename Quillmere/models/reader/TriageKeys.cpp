#include "models/reader/TriageKeys.h"

#include <Qt>

namespace quillmere::TriageKeys {

namespace {

enum class Action { leave, archive, trash, snooze, star, reply, next, previous, undo, none };

Action actionOf(int key, const QString& text) {
  if (key == Qt::Key_Escape) return Action::leave;
  const QString typed = text.toLower();
  if (typed.size() != 1) return Action::none;
  switch (typed.front().unicode()) {
    case 'e': return Action::archive;
    case '#': return Action::trash;
    case 'h': return Action::snooze;
    case 's': return Action::star;
    case 'r': return Action::reply;
    case 'j': return Action::next;
    case 'k': return Action::previous;
    case 'z': return Action::undo;
    default: return Action::none;
  }
}

}  // namespace

bool isKnown(int key, const QString& text) { return actionOf(key, text) != Action::none; }

bool handle(TriageTarget& target, int key, const QString& text) {
  const Action action = actionOf(key, text);
  if (action == Action::none) return false;
  const auto open = target.openThread();
  switch (action) {
    case Action::leave: target.leaveTriage(); break;
    case Action::archive:
      if (open) target.move(*open, FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
      break;
    case Action::trash:
      if (open) target.move(*open, FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger);
      break;
    case Action::snooze:
      if (open) target.snooze(*open, SnoozeOption::tomorrow);
      break;
    case Action::star:
      if (open) target.toggleStar(*open);
      break;
    case Action::reply: target.reply(false); break;
    case Action::next: target.moveSelection(1); break;
    case Action::previous: target.moveSelection(-1); break;
    case Action::undo: target.runToastAction(); break;
    case Action::none: break;
  }
  return true;
}

}  // namespace quillmere::TriageKeys
