#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/ThreadSummary.h"
#include "models/base/SnoozeOption.h"
#include "store/FolderRecord.h"

namespace quillmere {

// The commands, each defined once (Commands.cpp): those on conversations,
// then those on the application as a whole (from `checkMail`). The names
// are what the list's views send ("archive", "toggleStar", ...).
enum class CommandID {
  compose,
  snooze,
  moveTo,
  label,
  copyCode,
  archive,
  trash,
  toggleUnread,
  toggleStar,
  togglePin,
  moveToInbox,
  junk,
  newFolder,
  reply,
  replyAll,
  forward,
  reminders,
  followUp,
  checkMail,
  addAccount,
  settings,
  assistant,
  triage,
  darkMode,
};
inline constexpr size_t kCommandCount = static_cast<size_t>(CommandID::darkMode) + 1;

// What a command needs before it can act; a surface greys it, or leaves
// it out, while the need is not met.
enum class CommandNeed {
  nothing,
  mainPhase,     // the application past onboarding
  conversation,  // a conversation to act on: the open one, or the row's
  noFollowUp,    // a conversation without a follow-up reminder
};

// One command with what it needs beyond the conversation it travels with:
// only `snooze` carries `snoozeOption`, only `moveTo` and `label` carry
// `folder`, only `copyCode` carries `code`, only `followUp` carries
// `followUpOption`.
struct CommandCall {
  CommandID id = CommandID::archive;
  SnoozeOption snoozeOption = SnoozeOption::tomorrow;
  std::optional<FolderRecord> folder;
  std::string code;
  FollowUpOption followUpOption = FollowUpOption::threeDays;

  static CommandCall plain(CommandID id) { return CommandCall{id, SnoozeOption::tomorrow, std::nullopt, {}}; }
  static CommandCall snooze(SnoozeOption option) { return CommandCall{CommandID::snooze, option, std::nullopt, {}}; }
  static CommandCall moveTo(FolderRecord folder) {
    return CommandCall{CommandID::moveTo, SnoozeOption::tomorrow, std::move(folder), {}};
  }
  static CommandCall label(FolderRecord folder) {
    return CommandCall{CommandID::label, SnoozeOption::tomorrow, std::move(folder), {}};
  }
  static CommandCall copyCode(std::string code) {
    return CommandCall{CommandID::copyCode, SnoozeOption::tomorrow, std::nullopt, std::move(code)};
  }
  static CommandCall followUp(FollowUpOption option) {
    return CommandCall{CommandID::followUp, SnoozeOption::tomorrow, std::nullopt, {}, option};
  }

  bool operator==(const CommandCall&) const = default;
};

// The places that offer commands on conversations. Each shows a command in
// its own words and symbol. `toolbar` is the reader's toolbar with its
// menus; `assistant` the thread assistant panel's action cards;
// `notification` a new-mail notification's buttons; `answer` the buttons
// of an assistant answer's cards.
enum class Surface { palette, menuBar, rowMenu, swipe, hoverBar, toolbar, assistant, notification, answer };
inline constexpr size_t kSurfaceCount = 9;

// How one surface shows a command: `onTitle` and `onSymbol` while the
// conversation's state the command flips is on (starred, unread, pinned),
// else `title` and `symbol`; `shortcut` is the key hint; `id` is the
// surface's own id for the command where it has ids. An empty title: the
// surface does not offer the command. `always`: the surface keeps the
// command enabled whatever it needs (the menu bar's Archive with no
// conversation open, which then does nothing).
struct CommandLabel {
  std::string_view title;
  std::string_view symbol;
  std::string_view onTitle;
  std::string_view onSymbol;
  std::string_view shortcut;
  std::string_view id;
  bool always = false;
};

// What decides a command's words, and whether it is enabled, at one moment:
// the open conversation (`thread`) and the application's state.
struct CommandScope {
  const ThreadSummary* thread = nullptr;
  bool isPinned = false;
  // The conversation's account files by labels: "New Label…" for "New Folder…".
  bool usesLabels = false;
  bool isTriaging = false;
  bool isMainPhase = true;
  // The conversation already has a follow-up reminder.
  bool hasFollowUp = false;
};

}  // namespace quillmere
