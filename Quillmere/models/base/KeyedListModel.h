#pragma once

#include <QAbstractListModel>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillmere {

// A list model whose rows are told apart by a key, for lists that change
// while shown: a new list is applied with the smallest change (rows that
// left are removed, new ones inserted, rows that stay but show something
// else redrawn), so a view keeps the delegates, and their state, of the
// rows that stay. Main thread only.
class KeyedListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  explicit KeyedListModel(QObject* parent = nullptr);

  int count() const { return rowCount(); }

 Q_SIGNALS:
  void countChanged();

 protected:
  // Makes `rows` (the rows this model shows) equal to `next`, sending the
  // signals of each step. `keyOf(row)` gives a hashable key; a key listed
  // twice in `next` is inserted twice. `sameShown(a, b)` tells whether a
  // row that stays needs no redraw; `roles` are those a redraw names
  // (empty: all).
  template <class Row, class KeyOf, class SameShown>
  void replaceRows(std::vector<Row>& rows, std::vector<Row> next, KeyOf keyOf, SameShown sameShown,
                   const QList<int>& roles = {});

 private:
  // Which of the old rows stay: the longest run of them, in their order,
  // that the new list holds in the same order (a longest increasing
  // subsequence of their new positions), so a change removes and inserts
  // the fewest rows.
  template <class Key>
  static std::vector<bool> rowsThatStay(const std::vector<Key>& old, const std::vector<Key>& next);
};

template <class Key>
std::vector<bool> KeyedListModel::rowsThatStay(const std::vector<Key>& old, const std::vector<Key>& next) {
  std::unordered_map<Key, int> positions;
  positions.reserve(next.size());
  for (size_t i = 0; i < next.size(); ++i) positions.emplace(next[i], static_cast<int>(i));

  // tails[k]: the old row ending the best run of k + 1 rows found so far;
  // before[r]: the old row ahead of row r in its run.
  std::vector<int> target(old.size(), -1);
  std::vector<int> tails;
  std::vector<int> before(old.size(), -1);
  for (size_t r = 0; r < old.size(); ++r) {
    const auto found = positions.find(old[r]);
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

template <class Row, class KeyOf, class SameShown>
void KeyedListModel::replaceRows(std::vector<Row>& rows, std::vector<Row> next, KeyOf keyOf, SameShown sameShown,
                                 const QList<int>& roles) {
  using Key = std::decay_t<decltype(keyOf(next.front()))>;
  const int before = static_cast<int>(rows.size());
  std::vector<Key> oldKeys, nextKeys;
  for (const auto& row : rows) oldKeys.push_back(keyOf(row));
  for (const auto& row : next) nextKeys.push_back(keyOf(row));
  const std::vector<bool> stays = rowsThatStay(oldKeys, nextKeys);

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
    rows.erase(rows.begin() + first, rows.begin() + end);
    endRemoveRows();
    end = first;
  }

  // What is left is in the new order: walk the new list, taking each row
  // that stays over and inserting the runs between them.
  auto staysAt = [&](size_t row, size_t i) { return row < rows.size() && keyOf(rows[row]) == nextKeys[i]; };
  size_t row = 0;
  for (size_t i = 0; i < next.size();) {
    if (staysAt(row, i)) {
      const bool changed = !sameShown(rows[row], next[i]);
      rows[row] = std::move(next[i]);
      if (changed) {
        const QModelIndex at = index(static_cast<int>(row));
        Q_EMIT dataChanged(at, at, roles);
      }
      ++row;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < next.size() && !staysAt(row, end)) ++end;
    const int first = static_cast<int>(row);
    beginInsertRows({}, first, first + static_cast<int>(end - i) - 1);
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(row), std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(i)),
                std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
    endInsertRows();
    row += end - i;
    i = end;
  }
  if (static_cast<int>(rows.size()) != before) Q_EMIT countChanged();
}

}  // namespace quillmere
