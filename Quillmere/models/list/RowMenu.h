#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/ThreadSummary.h"
#include "models/app/ThemePalette.h"
#include "models/list/ThreadTable.h"

namespace quillmere {

// One entry of a conversation row's context menu: an item that reports
// its command, a separator, or a submenu ("Snooze", "Add Label", "Move
// To") holding its own entries. No entry has a keyboard shortcut.
struct MenuEntry {
  enum class Kind { action, separator, submenu };

  Kind kind = Kind::action;
  std::string title;
  std::string symbol;
  std::optional<CommandCall> action;  // only for Kind::action
  std::vector<MenuEntry> entries;   // only for Kind::submenu

  bool operator==(const MenuEntry&) const = default;
};

// The context menu of a conversation row, built afresh each time it opens
// from the table's latest value and the command registry's row-menu words: move or archive, delete; read, star, pin;
// the snooze, label (accounts that file by labels) and folder submenus;
// junk. "Move To" is left out when it would be empty.
std::vector<MenuEntry> contextMenu(const ThreadTable& table, const ThreadSummary& thread);

// Which edge of a row a swipe uncovers.
enum class SwipeEdge { leading, trailing };

// One swipe action: a coloured button that reports its command. A
// destructive one expects the row to leave the list, so it leaves the
// actions shown; the others hide them before reporting.
struct SwipeAction {
  std::string title;
  std::string symbol;
  bool isDestructive = false;
  ColorPair background;
  CommandCall action;

  bool hidesActions() const { return !isDestructive; }
};

// Leading: "Read" or "Unread". Trailing: "Inbox" where mail is put back,
// else "Archive" (in `accent`) and "Snooze" (until tomorrow). The words
// and symbols are the registry's swipe words.
std::vector<SwipeAction> swipeActions(const ThreadTable& table, const ThreadSummary& thread, SwipeEdge edge,
                                      const ColorPair& accent);

// The platform's blue and indigo of swipe actions.
ColorPair systemBlue();
ColorPair systemIndigo();

}  // namespace quillmere
