#include "models/list/RowMenu.h"

namespace quillmere {

namespace {

MenuEntry item(std::string title, std::string symbol, RowAction action) {
  return MenuEntry{MenuEntry::Kind::action, std::move(title), std::move(symbol), std::move(action), {}};
}
MenuEntry item(std::string title, std::string symbol, RowAction::Kind kind) {
  return item(std::move(title), std::move(symbol), RowAction::plain(kind));
}
MenuEntry separator() { return MenuEntry{MenuEntry::Kind::separator, {}, {}, std::nullopt, {}}; }
MenuEntry submenu(std::string title, std::string symbol, std::vector<MenuEntry> entries) {
  return MenuEntry{MenuEntry::Kind::submenu, std::move(title), std::move(symbol), std::nullopt, std::move(entries)};
}

}  // namespace

std::vector<MenuEntry> contextMenu(const ThreadTable& table, const ThreadSummary& thread) {
  using Kind = RowAction::Kind;
  const bool pinned = table.pinnedIDs.count(thread.id()) > 0;
  const std::vector<FolderRecord> folders = table.moveTargets ? table.moveTargets(thread) : std::vector<FolderRecord>{};
  const bool labels = table.usesLabels && table.usesLabels(thread);

  std::vector<MenuEntry> menu;
  menu.push_back(table.showsInboxAction ? item("Move to Inbox", "tray", Kind::moveToInbox)
                                        : item("Archive", "archivebox", Kind::archive));
  menu.push_back(item("Delete", "trash", Kind::trash));
  menu.push_back(separator());
  menu.push_back(thread.isUnread ? item("Mark as Read", "envelope.open", Kind::toggleUnread)
                                 : item("Mark as Unread", "envelope.badge", Kind::toggleUnread));
  menu.push_back(thread.isStarred ? item("Remove Star", "star.slash", Kind::toggleStar)
                                  : item("Star", "star", Kind::toggleStar));
  menu.push_back(pinned ? item("Unpin", "pin.slash", Kind::togglePin) : item("Pin to Top", "pin", Kind::togglePin));
  menu.push_back(separator());

  std::vector<MenuEntry> snooze;
  for (SnoozeOption option : EnumCases<SnoozeOption>::all)
    snooze.push_back(item(std::string(title(option)), "clock", RowAction::snooze(option)));
  menu.push_back(submenu("Snooze", "clock", std::move(snooze)));

  if (labels) {
    std::vector<MenuEntry> add;
    for (const auto& folder : folders) add.push_back(item(folder.displayPath(), "tag", RowAction::label(folder)));
    if (!folders.empty()) add.push_back(separator());
    add.push_back(item("New Label\u2026", "plus", Kind::newFolder));
    menu.push_back(submenu("Add Label", "tag", std::move(add)));
  }
  std::vector<MenuEntry> move;
  for (const auto& folder : folders) move.push_back(item(folder.displayPath(), "folder", RowAction::moveTo(folder)));
  // Label accounts make new labels under "Add Label" only.
  if (!labels) {
    if (!folders.empty()) move.push_back(separator());
    move.push_back(item("New Folder\u2026", "folder.badge.plus", Kind::newFolder));
  }
  if (!move.empty()) menu.push_back(submenu("Move To", "folder", std::move(move)));

  menu.push_back(separator());
  menu.push_back(item("Mark as Junk", "xmark.bin", Kind::junk));
  return menu;
}

ColorPair systemBlue() { return {QColor(0x00, 0x7A, 0xFF), QColor(0x0A, 0x84, 0xFF)}; }
ColorPair systemIndigo() { return {QColor(0x58, 0x56, 0xD6), QColor(0x5E, 0x5C, 0xE6)}; }

std::vector<SwipeAction> swipeActions(const ThreadTable& table, const ThreadSummary& thread, SwipeEdge edge,
                                      const ColorPair& accent) {
  using Kind = RowAction::Kind;
  if (edge == SwipeEdge::leading) {
    return {thread.isUnread
                ? SwipeAction{"Read", "envelope.open.fill", false, systemBlue(), RowAction::plain(Kind::toggleUnread)}
                : SwipeAction{"Unread", "envelope.badge.fill", false, systemBlue(), RowAction::plain(Kind::toggleUnread)}};
  }
  if (table.showsInboxAction)
    return {SwipeAction{"Inbox", "tray.and.arrow.down.fill", true, systemBlue(), RowAction::plain(Kind::moveToInbox)}};
  return {SwipeAction{"Archive", "archivebox.fill", true, accent, RowAction::plain(Kind::archive)},
          SwipeAction{"Snooze", "clock.fill", false, systemIndigo(), RowAction::snooze(SnoozeOption::tomorrow)}};
}

}  // namespace quillmere
