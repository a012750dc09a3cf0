#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

#include "models/ai/AssistantChat.h"

namespace quillmere {

// The rows of the assistant's transcript, one per turn: its id, whether it
// is the user's question, the question's text and whether it is the last
// turn. Answers draw themselves from the assistant by id, so a streamed
// element only changes the last row, and rows that stay keep their
// delegates (and their view state) while turns come and go.
//
// Main thread only.
class TranscriptModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCountValue NOTIFY countChanged)

 public:
  enum Role { IdRole = Qt::UserRole + 1, IsUserRole, TextRole, IsLatestRole };

  explicit TranscriptModel(QObject* parent = nullptr);

  // Shows `turns`: rows whose id stays are kept and changed in place,
  // rows of new ids are inserted and rows of ids gone are removed.
  void apply(const std::vector<AssistantTurn>& turns);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  struct Row {
    QString id;
    bool isUser = false;
    QString text;  // the question's; answers read their own turn
    bool operator==(const Row&) const = default;
  };
  int rowCountValue() const { return static_cast<int>(rows_.size()); }

  std::vector<Row> rows_;
};

}  // namespace quillmere
