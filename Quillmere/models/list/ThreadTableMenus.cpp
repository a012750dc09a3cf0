#include "models/app/AccentStore.h"
#include "models/list/ThreadTableModel.h"

namespace quillmere {

namespace {

QVariantList menuValue(const std::vector<MenuEntry>& entries, const ThreadSummary& thread,
                       std::vector<std::pair<RowAction, ThreadSummary>>& items) {
  QVariantList list;
  for (const auto& entry : entries) {
    QVariantMap value;
    value["title"] = QString::fromStdString(entry.title);
    value["symbol"] = QString::fromStdString(entry.symbol);
    switch (entry.kind) {
      case MenuEntry::Kind::action:
        value["kind"] = QStringLiteral("action");
        value["item"] = static_cast<int>(items.size());
        items.emplace_back(*entry.action, thread);
        break;
      case MenuEntry::Kind::separator: value["kind"] = QStringLiteral("separator"); break;
      case MenuEntry::Kind::submenu:
        value["kind"] = QStringLiteral("submenu");
        value["entries"] = menuValue(entry.entries, thread, items);
        break;
    }
    list.append(value);
  }
  return list;
}

}  // namespace

QVariantList ThreadTableModel::contextMenu(int row) {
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
    made.emplace_back(std::move(action), *thread);
  }
  return list;
}

bool ThreadTableModel::runSwipeAction(const QString& edge, int index) {
  const auto& made = edge == QStringLiteral("leading") ? leadingSwipes_ : trailingSwipes_;
  if (index < 0 || static_cast<size_t>(index) >= made.size()) return true;
  auto [swipe, thread] = made[static_cast<size_t>(index)];
  if (parent_.onAction) parent_.onAction(swipe.action, thread);
  return swipe.hidesActions();
}

}  // namespace quillmere
