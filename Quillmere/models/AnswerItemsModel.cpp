/*
 * Brings the stored rows in line with a new list through single-row removals, moves, inserts and
 * updates, so a view can keep its delegates for rows that stay. apply() first drops the ids that
 * are gone, then settles the places from the top down. rowCount(), data() and roleNames() serve
 * the stored rows to QML.
 */
#include "models/AnswerItemsModel.h"

#include <algorithm>

namespace quillmere {

void AnswerItemsModel::apply(std::vector<AnswerItemRow> rows) {
  const int before = count();
  // Rows whose id is gone leave, from the back so indexes stay valid.
  for (int i = count() - 1; i >= 0; --i) {
    const QString& id = rows_[i].id;
    if (std::none_of(rows.begin(), rows.end(), [&](const AnswerItemRow& row) { return row.id == id; })) {
      beginRemoveRows({}, i, i);
      rows_.erase(rows_.begin() + i);
      endRemoveRows();
    }
  }
  // Then each place takes its row: already there, moved up from further
  // down, or inserted.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    auto& row = rows[i];
    if (i < count() && rows_[i].id == row.id) {
      if (!(rows_[i] == row)) {
        rows_[i] = std::move(row);
        Q_EMIT dataChanged(index(i), index(i));
      }
      continue;
    }
    // Places before i are settled, so the search starts at i. With a, b, c stored and c, a, b
    // wanted, c is found at 2 and moves to 0, after which a and b are already in place.
    auto found = std::find_if(rows_.begin() + i, rows_.end(), [&](const AnswerItemRow& old) { return old.id == row.id; });
    if (found != rows_.end()) {
      const int from = static_cast<int>(found - rows_.begin());
      // The row at i has another id, so from is above i, and Qt takes i as the row to land before.
      beginMoveRows({}, from, from, {}, i);
      AnswerItemRow moved = std::move(*found);
      rows_.erase(found);
      rows_.insert(rows_.begin() + i, std::move(moved));
      endMoveRows();
      // Compared after the move has ended, so that dataChanged names the row's new place.
      if (!(rows_[i] == row)) {
        rows_[i] = std::move(row);
        Q_EMIT dataChanged(index(i), index(i));
      }
      continue;
    }
    beginInsertRows({}, i, i);
    rows_.insert(rows_.begin() + i, std::move(row));
    endInsertRows();
  }
  // A removal balanced by an insert leaves the count as it was and sends nothing.
  if (count() != before) Q_EMIT countChanged();
}

int AnswerItemsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant AnswerItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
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
  }
  // Roles outside the enum, Qt::DisplayRole among them, give an invalid QVariant.
  return {};
}

QHash<int, QByteArray> AnswerItemsModel::roleNames() const {
  // QML reserves the word id, hence itemID.
  return {{IdRole, "itemID"},           {NameRole, "name"},
          {EmailRole, "email"},         {UnreadRole, "unread"},
          {SubjectRole, "subject"},     {NoteRole, "note"},
          {CodeRole, "code"},           {TagTitleRole, "tagTitle"},
          {TagColorRole, "tagColor"},   {TagSymbolRole, "tagSymbol"},
          {StripeOpacityRole, "stripeOpacity"}, {DateTextRole, "dateText"},
          {ArchivedRole, "archived"},   {AccessibleLabelRole, "accessibleLabel"},
          {RowTextRole, "rowText"}};
}

}  // namespace quillmere
