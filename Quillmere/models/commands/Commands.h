#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace Commands

// The command's name ("archive", "toggleStar", ...).
std::string_view rawValue(CommandID id);

}  // namespace quillmere
