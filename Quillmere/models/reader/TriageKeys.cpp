#include "models/reader/TriageKeys.h"

#include <Qt>

#include "models/app/AppModel.h"
#include "models/commands/Commands.h"

namespace quillmere::TriageKeys {

namespace {

enum class Action { leave, command, next, previous, undo, none };

struct Key {
  Action action = Action::none;
  CommandCall call;
};

Key keyOf(int key, const QString& text) {
  if (key == Qt::Key_Escape) return {Action::leave, {}};
  const QString typed = text.toLower();
  if (typed.size() != 1) return {};
  auto command = [](CommandCall call) { return Key{Action::command, std::move(call)}; };
  switch (typed.front().unicode()) {
    case 'e': return command(CommandCall::plain(CommandID::archive));
    case '#': return command(CommandCall::plain(CommandID::trash));
    case 'h': return command(CommandCall::snooze(SnoozeOption::tomorrow));
    case 's': return command(CommandCall::plain(CommandID::toggleStar));
    case 'r': return command(CommandCall::plain(CommandID::reply));
    case 'j': return {Action::next, {}};
    case 'k': return {Action::previous, {}};
    case 'z': return {Action::undo, {}};
    default: return {};
  }
}

}  // namespace

bool isKnown(int key, const QString& text) { return keyOf(key, text).action != Action::none; }

bool handle(AppModel& app, int key, const QString& text) {
  const Key pressed = keyOf(key, text);
  switch (pressed.action) {
    case Action::none: return false;
    case Action::leave: app.setIsTriaging(false); break;
    case Action::command: Commands::run(app, pressed.call, app.openThread()); break;
    case Action::next: app.moveSelection(1); break;
    case Action::previous: app.moveSelection(-1); break;
    case Action::undo: app.runToastAction(); break;
  }
  return true;
}

}  // namespace quillmere::TriageKeys
