#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

#include "models/base/KeyedListModel.h"

namespace quillmere {

// The rows of a view's list as records: each row a map from field name to
// value, each field a role of the same name (a delegate reads
// `model.title`). The fields are fixed when the model is made; a field a
// record lacks reads as undefined. Rows are told apart by the `key` field,
// so a new list is applied as the smallest change (see KeyedListModel).
// Main thread only.
class RecordListModel : public KeyedListModel {
  Q_OBJECT

 public:
  RecordListModel(const QList<QByteArray>& fields, QString key, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The rows shown, in order.
  QVariantList records() const;
  // Shows `records` (maps) in place of the rows shown; false when they are
  // the same.
  bool setRecords(const QVariantList& records);
  // The row's record as it is now, for a view that keeps it past the row
  // (a menu opened on it); an empty map outside the list.
  Q_INVOKABLE QVariantMap get(int row) const;

 private:
  QHash<int, QByteArray> roles_;
  QString key_;
  std::vector<QVariantMap> rows_;
};

}  // namespace quillmere
