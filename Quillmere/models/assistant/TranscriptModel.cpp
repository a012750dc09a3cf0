#include "models/assistant/TranscriptModel.h"

#include <algorithm>

namespace quillmere {

TranscriptModel::TranscriptModel(QObject* parent) : QAbstractListModel(parent) {}

void TranscriptModel::apply(const std::vector<AssistantTurn>& turns) {
  std::vector<Row> next;
  next.reserve(turns.size());
  for (const AssistantTurn& turn : turns) {
    const bool isUser = turn.role == AssistantTurn::Role::user;
    next.push_back({QString::fromStdString(turn.id.uuidString()), isUser, isUser ? QString::fromStdString(turn.text) : QString()});
  }
  if (next == rows_) return;
  const int oldCount = rowCountValue();
  // Every row that was last at some moment of the change: a view reads a
  // row's roles when it comes (a row inserted at the end reads as latest)
  // and again only when told, so each of them is told at the end.
  std::vector<QString> wereLast;
  auto noteLast = [&] {
    if (!rows_.empty() && std::find(wereLast.begin(), wereLast.end(), rows_.back().id) == wereLast.end())
      wereLast.push_back(rows_.back().id);
  };
  noteLast();

  // Rows of ids that are gone, from the end so the indexes stay good.
  for (int row = oldCount - 1; row >= 0; --row) {
    const QString& id = rows_[static_cast<size_t>(row)].id;
    if (std::none_of(next.begin(), next.end(), [&](const Row& r) { return r.id == id; })) {
      beginRemoveRows({}, row, row);
      rows_.erase(rows_.begin() + row);
      endRemoveRows();
      noteLast();
    }
  }
  // Then walk the new order: keep, move or insert each row in place.
  for (size_t target = 0; target < next.size(); ++target) {
    auto found = std::find_if(rows_.begin() + static_cast<std::ptrdiff_t>(target), rows_.end(),
                              [&](const Row& r) { return r.id == next[target].id; });
    const int at = static_cast<int>(target);
    if (found == rows_.end()) {
      beginInsertRows({}, at, at);
      rows_.insert(rows_.begin() + at, next[target]);
      endInsertRows();
      noteLast();
      continue;
    }
    const int from = static_cast<int>(found - rows_.begin());
    if (from != at) {
      beginMoveRows({}, from, from, {}, at);
      Row moved = std::move(*found);
      rows_.erase(found);
      rows_.insert(rows_.begin() + at, std::move(moved));
      endMoveRows();
      noteLast();
    }
    if (!(rows_[target] == next[target])) {
      rows_[target] = next[target];
      Q_EMIT dataChanged(index(at), index(at));
    }
  }
  // A row that was last all along needs no word.
  if (!(wereLast.size() == 1 && !rows_.empty() && wereLast.front() == rows_.back().id)) {
    for (int row = 0; row < rowCountValue(); ++row) {
      const QString& id = rows_[static_cast<size_t>(row)].id;
      if (std::find(wereLast.begin(), wereLast.end(), id) != wereLast.end())
        Q_EMIT dataChanged(index(row), index(row), {IsLatestRole});
    }
  }
  if (oldCount != rowCountValue()) Q_EMIT countChanged();
}

int TranscriptModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCountValue(); }

QVariant TranscriptModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCountValue()) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case IdRole: return row.id;
    case IsUserRole: return row.isUser;
    case TextRole: return row.text;
    case IsLatestRole: return index.row() == rowCountValue() - 1;
    default: return {};
  }
}

QHash<int, QByteArray> TranscriptModel::roleNames() const {
  return {{IdRole, "turnID"}, {IsUserRole, "isUser"}, {TextRole, "text"}, {IsLatestRole, "isLatest"}};
}

}  // namespace quillmere
