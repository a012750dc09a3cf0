/*
 * Serves a flat list of maps to Qt views, turning a role number back into the field name to look
 * up in the row's map. setRecords() converts the new list, stops when nothing differs, and
 * otherwise leaves the row changes to replaceRows(), which matches old and new rows by key.
 */
#include "models/base/RecordListModel.h"

namespace quillmere {

RecordListModel::RecordListModel(const QList<QByteArray>& fields, QString key, QObject* parent)
    : KeyedListModel(parent), key_(std::move(key)) {
  // Numbers follow the order of the fields: with "id" and "title", the title is Qt::UserRole + 2.
  int role = Qt::UserRole + 1;
  for (const auto& field : fields) roles_.insert(role++, field);
  Q_ASSERT(fields.contains(key_.toUtf8()));
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const auto field = roles_.find(role);
  if (field == roles_.end()) return {};
  return rows_[static_cast<size_t>(index.row())].value(QString::fromUtf8(*field));
}

QHash<int, QByteArray> RecordListModel::roleNames() const { return roles_; }

QVariantList RecordListModel::records() const {
  QVariantList list;
  list.reserve(static_cast<qsizetype>(rows_.size()));
  for (const auto& row : rows_) list.append(row);
  return list;
}

bool RecordListModel::setRecords(const QVariantList& records) {
  std::vector<QVariantMap> next;
  next.reserve(static_cast<size_t>(records.size()));
  for (const auto& record : records) next.push_back(record.toMap());
  if (next == rows_) return false;
  // Keys are compared as text, so an id of 7 and an id of "7" name the same row.
  replaceRows(
      rows_, std::move(next), [this](const QVariantMap& row) { return row.value(key_).toString(); },
      [](const QVariantMap& a, const QVariantMap& b) { return a == b; });
  return true;
}

QVariantMap RecordListModel::get(int row) const {
  return row >= 0 && row < count() ? rows_[static_cast<size_t>(row)] : QVariantMap();
}

}  // namespace quillmere
