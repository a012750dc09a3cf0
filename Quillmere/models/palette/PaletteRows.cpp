/*
 * Serves a flat list of palette commands to a list view, holding pointers and converting a command
 * to Qt values when data() asks for it; show() passes the old and new lists to replaceRows(),
 * matched by command id.
 */
#include "models/palette/PaletteRows.h"

#include <string_view>

namespace quillmere {

namespace {

// Compares what the roles expose apart from the id, which already matches; a different `run` or
// `group` needs no redraw.
bool showsTheSame(const PaletteCommand& a, const PaletteCommand& b) {
  return a.title == b.title && a.symbol == b.symbol && a.shortcut == b.shortcut;
}

}  // namespace

PaletteRows::PaletteRows(QObject* parent) : KeyedListModel(parent) {}

int PaletteRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(commands_.size());
}

QVariant PaletteRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const PaletteCommand& command = *commands_[static_cast<size_t>(index.row())];
  switch (role) {
    case CommandIDRole:
      return QString::fromStdString(command.id);
    case TitleRole:
      return QString::fromStdString(command.title);
    case SymbolRole:
      return QString::fromStdString(command.symbol);
    case ShortcutRole:
      return QString::fromStdString(command.shortcut.value_or(""));
    default:
      return {};
  }
}

QHash<int, QByteArray> PaletteRows::roleNames() const {
  return {{CommandIDRole, "commandID"}, {TitleRole, "title"}, {SymbolRole, "symbol"}, {ShortcutRole, "shortcut"}};
}

// The keys are views into the commands' own id strings, so both lists must be alive while rows are
// matched.
void PaletteRows::show(std::vector<const PaletteCommand*> commands) {
  replaceRows(
      commands_, std::move(commands), [](const PaletteCommand* command) { return std::string_view(command->id); },
      [](const PaletteCommand* a, const PaletteCommand* b) { return showsTheSame(*a, *b); },
      {TitleRole, SymbolRole, ShortcutRole});
}

}  // namespace quillmere
