#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "models/commands/Command.h"

namespace quillmere {

class AppModel;

// One command: its name, what it needs to act, how each surface shows it,
// the state that turns its words (none for most), defined once in
// Commands.cpp with what it runs.
struct Command {
  CommandID id;
  std::string_view name;
  CommandNeed need = CommandNeed::nothing;
  bool (*isOn)(const CommandScope&) = nullptr;
  std::array<CommandLabel, kSurfaceCount> labels{};
};

// What a surface shows for a command in one scope.
struct ShownCommand {
  std::string id;
  std::string title;
  std::string symbol;
  std::string shortcut;
};

// The registry of commands: every surface that offers one lists it from
// here, asks here whether it is enabled and runs it through `run`, so the
// same conversation gets the same effect, toast and Undo wherever the user
// asks. Main thread only.
namespace Commands {

const Command& of(CommandID id);
// The command whose name is `name`; absent for any other text.
std::optional<CommandID> named(std::string_view name);

// The command the surface's own id names ("read" on a notification);
// absent for any other text, or a command the surface does not offer.
std::optional<CommandID> onSurface(std::string_view id, Surface surface);

// Whether the surface offers the command at all.
bool offers(CommandID id, Surface surface);
// Whether the command acts on a conversation (not on the application).
bool actsOnConversation(CommandID id);
// Whether the command can act in the scope as the surface offers it: what
// the command needs is met, or the surface keeps it enabled regardless.
// The menu bar greys an item that is not; the palette leaves its row out.
bool enabled(CommandID id, Surface surface, const CommandScope& scope);
// The command's words on the surface for the scope (its "on" words while
// its state is on).
ShownCommand shown(CommandID id, Surface surface, const CommandScope& scope = {});
// A snooze option's title on the surface: the palette says "Snooze until
// tomorrow morning", the menus "Tomorrow morning".
std::string snoozeTitle(SnoozeOption option, Surface surface);

// Runs the call on the conversation through the model's operations, with
// their toasts and Undo. Commands on a conversation do nothing without
// one; "compose" and the application's commands need none, and "reply",
// "replyAll" and "forward" act on the model's open conversation. The
// conversation is a copy: the operation may change the open one.
// `openSettings` is the shell's way to the settings window, which the
// model does not own; "settings" does nothing without it.
void run(AppModel& app, const CommandCall& call, std::optional<ThreadSummary> thread,
         const std::function<void()>& openSettings = {});

// Runs the command on the model's selection of two or more, through the
// one write path for many: archive and trash move them all under one
// counting toast, toggleUnread marks them read while any is unread (else
// unread), toggleStar stars them unless all are starred. False, running
// nothing, for a command without a form for many.
bool runOnSelection(AppModel& app, CommandID id);

// The command as a step the model runs later on a conversation (the
// archive after a sign-in code is copied): it runs as `run` does.
std::function<void(AppModel&, const ThreadSummary&)> onConversation(CommandID id);

// A notification's button on the conversation it announced, named by ids
// from outside the window: archive moves its inbox mail to the archive
// with no toast and no Undo and leaves the selection; toggleUnread reads
// all of it; copyCode puts `code` without white space on the clipboard
// and does nothing else. A write the store refuses shows its failure toast
// and logs why. False, running nothing, for a command a notification does
// not offer.
bool runFromNotification(AppModel& app, CommandID id, const std::string& accountID, const std::string& threadKey,
                         const std::string& code);

// A button of an assistant answer on the conversations it names: reply
// shows the first and replies once its messages are there; archive moves
// their inbox mail through the one write path for many, under one toast
// counting what moved, and leaves the selection. The ids of those whose
// archive the store refused; none for reply, or a command an answer does
// not offer.
std::set<std::string> runOnAnswer(AppModel& app, CommandID id, const std::vector<ThreadSummary>& threads);

}  // namespace Commands

// The command's name ("archive", "toggleStar", ...).
std::string_view rawValue(CommandID id);

}  // namespace quillmere
