/*
 * Builds a conversation row's context menu and its swipe buttons as plain values. Both put the
 * conversation and its pinned state into a CommandScope, from which Commands::shown picks words
 * and symbols that fit the row. Small helpers pair each kind of entry with what it may hold, and
 * contextMenu joins them in a fixed order. No command runs here: actions carry a CommandCall for
 * whoever shows them.
 */
#include "models/list/RowMenu.h"

#include "models/commands/Commands.h"

namespace quillmere {

namespace {

// A command as the row menu words it for the scope.
MenuEntry item(CommandCall call, const CommandScope& scope) {
  ShownCommand shown = Commands::shown(call.id, Surface::rowMenu, scope);
  return MenuEntry{MenuEntry::Kind::action, std::move(shown.title), std::move(shown.symbol), std::move(call), {}};
}
MenuEntry item(CommandID id, const CommandScope& scope) { return item(CommandCall::plain(id), scope); }
// One of a family (a snooze option, a folder) under the command's submenu,
// with the command's symbol.
MenuEntry member(std::string title, CommandCall call) {
  // Only the symbol comes from the registry. It is read before the return moves `call` away.
  std::string symbol = Commands::shown(call.id, Surface::rowMenu).symbol;
  return MenuEntry{MenuEntry::Kind::action, std::move(title), std::move(symbol), std::move(call), {}};
}
MenuEntry separator() { return MenuEntry{MenuEntry::Kind::separator, {}, {}, std::nullopt, {}}; }
MenuEntry submenu(CommandID id, std::vector<MenuEntry> entries) {
  ShownCommand shown = Commands::shown(id, Surface::rowMenu);
  return MenuEntry{MenuEntry::Kind::submenu, std::move(shown.title), std::move(shown.symbol), std::nullopt,
                   std::move(entries)};
}

}  // namespace

std::vector<MenuEntry> contextMenu(const ThreadTable& table, const ThreadSummary& thread) {
  // Both callbacks may be unset, which means no folders and no labels. The scope keeps a pointer
  // to `thread`, so it must not outlive this call.
  const std::vector<FolderRecord> folders = table.moveTargets ? table.moveTargets(thread) : std::vector<FolderRecord>{};
  const bool labels = table.usesLabels && table.usesLabels(thread);
  const CommandScope scope{&thread, table.pinnedIDs.count(thread.id()) > 0, labels};

  std::vector<MenuEntry> menu;
  menu.push_back(item(table.showsInboxAction ? CommandID::moveToInbox : CommandID::archive, scope));
  menu.push_back(item(CommandID::trash, scope));
  menu.push_back(separator());
  menu.push_back(item(CommandID::toggleUnread, scope));
  menu.push_back(item(CommandID::toggleStar, scope));
  menu.push_back(item(CommandID::togglePin, scope));
  menu.push_back(separator());

  std::vector<MenuEntry> snooze;
  // Walks the whole enum, so the submenu follows the enum's order and picks up new options.
  for (SnoozeOption option : EnumCases<SnoozeOption>::all)
    snooze.push_back(member(Commands::snoozeTitle(option, Surface::rowMenu), CommandCall::snooze(option)));
  menu.push_back(submenu(CommandID::snooze, std::move(snooze)));

  if (labels) {
    std::vector<MenuEntry> add;
    for (const auto& folder : folders) add.push_back(member(folder.displayPath(), CommandCall::label(folder)));
    // A separator is added only below folders; without any, the submenu would otherwise open with
    // one.
    if (!folders.empty()) add.push_back(separator());
    add.push_back(item(CommandID::newFolder, scope));
    menu.push_back(submenu(CommandID::label, std::move(add)));
  }
  std::vector<MenuEntry> move;
  for (const auto& folder : folders) move.push_back(member(folder.displayPath(), CommandCall::moveTo(folder)));
  // Label accounts make new labels under "Add Label" only.
  if (!labels) {
    if (!folders.empty()) move.push_back(separator());
    move.push_back(item(CommandID::newFolder, scope));
  }
  // Empty only for a label account without folders, since other accounts have at least the
  // new-folder item.
  if (!move.empty()) menu.push_back(submenu(CommandID::moveTo, std::move(move)));

  menu.push_back(separator());
  menu.push_back(item(CommandID::junk, scope));
  return menu;
}

ColorPair systemBlue() { return {QColor(0x00, 0x7A, 0xFF), QColor(0x0A, 0x84, 0xFF)}; }
ColorPair systemIndigo() { return {QColor(0x58, 0x56, 0xD6), QColor(0x5E, 0x5C, 0xE6)}; }

std::vector<SwipeAction> swipeActions(const ThreadTable& table, const ThreadSummary& thread, SwipeEdge edge,
                                      const ColorPair& accent) {
  const CommandScope scope{&thread, table.pinnedIDs.count(thread.id()) > 0};
  // Captures by reference, so it may be used only inside this call.
  auto swipe = [&](CommandCall call, bool destructive, ColorPair background) {
    ShownCommand shown = Commands::shown(call.id, Surface::swipe, scope);
    return SwipeAction{std::move(shown.title), std::move(shown.symbol), destructive, background, std::move(call)};
  };
  // Returns before the table is asked about its inbox action, so the leading edge is the same in
  // every list.
  if (edge == SwipeEdge::leading) return {swipe(CommandCall::plain(CommandID::toggleUnread), false, systemBlue())};
  // Putting mail back stands alone, without Snooze, and is destructive because the row leaves this
  // list.
  if (table.showsInboxAction) return {swipe(CommandCall::plain(CommandID::moveToInbox), true, systemBlue())};
  return {swipe(CommandCall::plain(CommandID::archive), true, accent),
          swipe(CommandCall::snooze(SnoozeOption::tomorrow), false, systemIndigo())};
}

}  // namespace quillmere
