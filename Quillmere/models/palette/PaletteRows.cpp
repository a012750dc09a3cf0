#include "models/palette/PaletteRows.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace quillmere {

namespace {

bool showsTheSame(const PaletteCommand& a, const PaletteCommand& b) {
  return a.title == b.title && a.symbol == b.symbol && a.shortcut == b.shortcut;
}

// Which of the old rows stay: the longest run of them, in their order, that
// the new list holds in the same order (a longest increasing subsequence of
// their new positions), so a typed letter removes and inserts the fewest.
std::vector<bool> rowsThatStay(const std::vector<const PaletteCommand*>& old,
                               const std::vector<const PaletteCommand*>& next) {
  std::unordered_map<std::string_view, int> positions;
  positions.reserve(next.size());
  for (size_t i = 0; i < next.size(); ++i) positions.emplace(next[i]->id, static_cast<int>(i));

  // tails[k]: the old row ending the best run of k + 1 rows found so far;
  // before[r]: the old row ahead of row r in its run.
  std::vector<int> target(old.size(), -1);
  std::vector<int> tails;
  std::vector<int> before(old.size(), -1);
  for (size_t r = 0; r < old.size(); ++r) {
    const auto found = positions.find(old[r]->id);
    if (found == positions.end()) continue;
    target[r] = found->second;
    const auto at = std::lower_bound(tails.begin(), tails.end(), target[r],
                                     [&](int row, int position) { return target[static_cast<size_t>(row)] < position; });
    if (at != tails.begin()) before[r] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(static_cast<int>(r));
    } else {
      *at = static_cast<int>(r);
    }
  }
  std::vector<bool> stays(old.size(), false);
  for (int r = tails.empty() ? -1 : tails.back(); r >= 0; r = before[static_cast<size_t>(r)])
    stays[static_cast<size_t>(r)] = true;
  return stays;
}

}  // namespace

PaletteRows::PaletteRows(QObject* parent) : QAbstractListModel(parent) {}

int PaletteRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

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

void PaletteRows::show(std::vector<const PaletteCommand*> commands) {
  const int before = count();
  const std::vector<bool> stays = rowsThatStay(commands_, commands);

  // Removals from the end, a run of neighbours at a time, so the positions
  // ahead stay valid.
  for (int end = before; end > 0;) {
    if (stays[static_cast<size_t>(end - 1)]) {
      --end;
      continue;
    }
    int first = end - 1;
    while (first > 0 && !stays[static_cast<size_t>(first - 1)]) --first;
    beginRemoveRows({}, first, end - 1);
    commands_.erase(commands_.begin() + first, commands_.begin() + end);
    endRemoveRows();
    end = first;
  }

  // What is left is in the new order: walk the new list, taking each row
  // that stays over and inserting the runs between them.
  size_t row = 0;
  for (size_t i = 0; i < commands.size();) {
    if (row < commands_.size() && commands_[row]->id == commands[i]->id) {
      const bool changed = !showsTheSame(*commands_[row], *commands[i]);
      commands_[row] = commands[i];
      if (changed) {
        const QModelIndex at = index(static_cast<int>(row));
        Q_EMIT dataChanged(at, at, {TitleRole, SymbolRole, ShortcutRole});
      }
      ++row;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < commands.size() && !(row < commands_.size() && commands_[row]->id == commands[end]->id)) ++end;
    const int first = static_cast<int>(row);
    beginInsertRows({}, first, first + static_cast<int>(end - i) - 1);
    commands_.insert(commands_.begin() + static_cast<std::ptrdiff_t>(row), commands.begin() + static_cast<std::ptrdiff_t>(i),
                     commands.begin() + static_cast<std::ptrdiff_t>(end));
    endInsertRows();
    row += end - i;
    i = end;
  }
  if (count() != before) Q_EMIT countChanged();
}

}  // namespace quillmere
