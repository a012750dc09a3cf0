/*
 * Builds the context menu and the swipe buttons of a row and runs what was picked from them. Each
 * build stores the commands it offers beside a copy of the conversation and hands the view a
 * number for each: a menu item's id or a swipe button's place in its list. That number is good
 * until the next build of the same kind clears the store.
 */
#include "models/app/AccentStore.h"
#include "models/list/ThreadTableModel.h"

namespace quillmere {

namespace {

// An action item's id is its number for runMenuItem.
MenuRows menuValue(const std::vector<MenuEntry>& entries, const ThreadSummary& thread,
                   std::vector<std::pair<CommandCall, ThreadSummary>>& items) {
  MenuRows rows;
  for (const auto& entry : entries) {
    MenuRow row;
    row.title = QString::fromStdString(entry.title);
    row.symbol = QString::fromStdString(entry.symbol);
    switch (entry.kind) {
      case MenuEntry::Kind::action:
        row.kind = QString::fromLatin1(MenuRow::kItem);
        row.id = QString::number(items.size());
        items.emplace_back(*entry.action, thread);
        break;
      case MenuEntry::Kind::separator: row.kind = QString::fromLatin1(MenuRow::kSeparator); break;
      case MenuEntry::Kind::submenu:
        row.kind = QString::fromLatin1(MenuRow::kSubmenu);
        // Submenu items go into the same `items`, so numbering runs on through nested menus: an
        // item followed by a submenu of two gives 0, 1 and 2.
        row.items = menuValue(entry.entries, thread, items);
        break;
    }
    rows.append(std::move(row));
  }
  return rows;
}

}  // namespace

MenuRows ThreadTableModel::contextMenu(int row) {
  // Cleared before the row is checked, so a menu asked for on a header or bundle leaves no earlier
  // items to run.
  menuItems_.clear();
  const ThreadSummary* thread = threadAt(row);
  if (!thread) return {};
  // A copy: the rows may be rebuilt while the menu is open.
  const ThreadSummary clicked = *thread;
  return menuValue(quillmere::contextMenu(parent_, clicked), clicked, menuItems_);
}

void ThreadTableModel::runMenuItem(int item) {
  if (item < 0 || static_cast<size_t>(item) >= menuItems_.size()) return;
  // Run from a copy: the action may make a new menu.
  auto [action, thread] = menuItems_[static_cast<size_t>(item)];
  if (parent_.onAction) parent_.onAction(action, thread);
}

QVariantList ThreadTableModel::swipeActions(int row, const QString& edge) {
  const bool leading = edge == QStringLiteral("leading");
  auto& made = leading ? leadingSwipes_ : trailingSwipes_;
  made.clear();
  const ThreadSummary* thread = threadAt(row);
  if (!thread) return {};
  const auto& accents = AccentStore::shared();
  const ColorPair accent{accents.accent(false), accents.accent(true)};
  QVariantList list;
  for (auto& action :
       quillmere::swipeActions(parent_, *thread, leading ? SwipeEdge::leading : SwipeEdge::trailing, accent)) {
    list.append(QVariantMap{{"title", QString::fromStdString(action.title)},
                            {"symbol", QString::fromStdString(action.symbol)},
                            {"destructive", action.isDestructive},
                            {"light", action.background.light},
                            {"dark", action.background.dark},
                            // The platform draws swipe titles white on every colour.
                            {"foreground", QColor(Qt::white)}});
    // Appended in step with `list`, so the view's index finds the same action here. The action is
    // moved last, once its title and symbol have been read.
    made.emplace_back(std::move(action), *thread);
  }
  return list;
}

bool ThreadTableModel::runSwipeAction(const QString& edge, int index) {
  const auto& made = edge == QStringLiteral("leading") ? leadingSwipes_ : trailingSwipes_;
  // An index out of range runs nothing and answers as an action that hides the buttons would.
  if (index < 0 || static_cast<size_t>(index) >= made.size()) return true;
  auto [swipe, thread] = made[static_cast<size_t>(index)];
  if (parent_.onAction) parent_.onAction(swipe.action, thread);
  return swipe.hidesActions();
}

}  // namespace quillmere
