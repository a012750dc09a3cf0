/*
 * Merges each new list of an answer's rows into the list the views already show, and reports the
 * differences as removals, moves, insertions and data changes, with no reset. apply() works in two
 * passes: the first settles which old rows stay, leave or go, and the second walks the new list
 * and puts each row in its place. With a leave duration, leave() marks the row and starts a timer,
 * and drop() removes it later if that departure still stands.
 */
#include "models/assistant/AnswerItemsModel.h"

#include <QTimer>

#include <algorithm>

namespace quillmere {

int AnswerItemsModel::count() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const AnswerItemRow& row) { return !row.leaving; }));
}

// Rows already leaving keep the timer they started with. After a change to 0, the next apply()
// removes those still absent at once.
void AnswerItemsModel::setLeaveDuration(int milliseconds) {
  if (milliseconds == leaveDuration_) return;
  leaveDuration_ = milliseconds;
  Q_EMIT leaveDurationChanged();
}

void AnswerItemsModel::apply(std::vector<AnswerItemRow> rows) {
  // Counted before anything changes, so one apply() signals at most once, and swapping one row for
  // another, "a b" to "a c", not at all.
  const int before = count();
  auto inAnswer = [&](const QString& id) {
    return std::any_of(rows.begin(), rows.end(), [&](const AnswerItemRow& row) { return row.id == id; });
  };
  // Rows whose id is gone leave, from the back so indexes stay valid; a
  // leaving row that is back stays.
  for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
    AnswerItemRow& old = rows_[i];
    if (inAnswer(old.id)) {
      if (old.leaving) {
        old.leaving = false;
        // The timer can't be stopped; without its entry here, drop() finds nothing to do.
        departures_.erase(old.id);
        Q_EMIT dataChanged(index(i), index(i));
      }
    } else if (leaveDuration_ <= 0) {
      beginRemoveRows({}, i, i);
      rows_.erase(rows_.begin() + i);
      endRemoveRows();
    } else if (!old.leaving) {
      // A row already leaving is left alone, so further calls while the answer streams don't
      // lengthen its stay.
      leave(i);
    }
  }
  // Then each place takes its row: already there, moved up from further
  // down, or inserted. Leaving rows keep their places among them.
  int at = 0;
  for (auto& row : rows) {
    while (at < static_cast<int>(rows_.size()) && rows_[at].leaving) ++at;
    if (at < static_cast<int>(rows_.size()) && rows_[at].id == row.id) {
      // The first pass has cleared the leaving mark of each row that is back, so an unchanged row
      // compares equal and signals nothing.
      if (!(rows_[at] == row)) {
        rows_[at] = std::move(row);
        Q_EMIT dataChanged(index(at), index(at));
      }
      ++at;
      continue;
    }
    auto found = std::find_if(rows_.begin() + at, rows_.end(), [&](const AnswerItemRow& old) { return old.id == row.id; });
    if (found != rows_.end()) {
      const int from = static_cast<int>(found - rows_.begin());
      // The places before at are settled and the row at it has another id, so from is greater than
      // at. The move is therefore upward, where the destination Qt expects is also the final
      // index.
      beginMoveRows({}, from, from, {}, at);
      AnswerItemRow moved = std::move(*found);
      rows_.erase(found);
      rows_.insert(rows_.begin() + at, std::move(moved));
      endMoveRows();
      if (!(rows_[at] == row)) {
        rows_[at] = std::move(row);
        Q_EMIT dataChanged(index(at), index(at));
      }
    } else {
      beginInsertRows({}, at, at);
      rows_.insert(rows_.begin() + at, std::move(row));
      endInsertRows();
    }
    ++at;
  }
  if (count() != before) Q_EMIT countChanged();
}

void AnswerItemsModel::leave(int i) {
  AnswerItemRow& row = rows_[i];
  row.leaving = true;
  const quint64 departure = ++nextDeparture_;
  departures_[row.id] = departure;
  Q_EMIT dataChanged(index(i), index(i));
  // The timer holds a copy of the id, not the index, because other rows may shift meanwhile. With
  // this as context, it doesn't fire once the model is destroyed.
  QTimer::singleShot(leaveDuration_, this, [this, id = row.id, departure] { drop(id, departure); });
}

void AnswerItemsModel::drop(const QString& id, quint64 departure) {
  auto current = departures_.find(id);
  if (current == departures_.end() || current->second != departure) return;  // came back meanwhile
  departures_.erase(current);
  auto found = std::find_if(rows_.begin(), rows_.end(), [&](const AnswerItemRow& row) { return row.id == id; });
  // The row may have been removed at once and inserted anew after the duration became 0, which
  // leaves its old departure behind.
  if (found == rows_.end() || !found->leaving) return;
  const int i = static_cast<int>(found - rows_.begin());
  beginRemoveRows({}, i, i);
  rows_.erase(found);
  // No countChanged here: the row stopped counting when it was marked.
  endRemoveRows();
}

int AnswerItemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AnswerItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const AnswerItemRow& row = rows_[index.row()];
  switch (role) {
    case IdRole: return row.id;
    case NameRole: return row.name;
    case EmailRole: return row.email;
    case UnreadRole: return row.unread;
    case SubjectRole: return row.subject;
    case NoteRole: return row.note;
    case CodeRole: return row.code;
    case TagTitleRole: return row.tagTitle;
    case TagColorRole: return row.tagColor;
    case TagSymbolRole: return row.tagSymbol;
    case StripeOpacityRole: return row.stripeOpacity;
    case DateTextRole: return row.dateText;
    case ArchivedRole: return row.archived;
    case AccessibleLabelRole: return row.accessibleLabel;
    case RowTextRole: return row.rowText;
    case LeavingRole: return row.leaving;
  }
  return {};
}

// Delegates read the rows by these names, so a rename has to be made there too.
QHash<int, QByteArray> AnswerItemsModel::roleNames() const {
  return {{IdRole, "itemID"},           {NameRole, "name"},
          {EmailRole, "email"},         {UnreadRole, "unread"},
          {SubjectRole, "subject"},     {NoteRole, "note"},
          {CodeRole, "code"},           {TagTitleRole, "tagTitle"},
          {TagColorRole, "tagColor"},   {TagSymbolRole, "tagSymbol"},
          {StripeOpacityRole, "stripeOpacity"}, {DateTextRole, "dateText"},
          {ArchivedRole, "archived"},   {AccessibleLabelRole, "accessibleLabel"},
          {RowTextRole, "rowText"},     {LeavingRole, "leaving"}};
}

}  // namespace quillmere
