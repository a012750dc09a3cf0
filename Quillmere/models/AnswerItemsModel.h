#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

namespace quillmere {

// One conversation an answer names, as its card or update row shows it.
struct AnswerItemRow {
  QString id;  // ThreadSummary::id()
  QString name;
  QString email;
  bool unread = false;
  QString subject;  // as shown: "(no subject)" when empty
  QString note;
  QString code;  // the live sign-in code, or empty
  QString tagTitle;
  QString tagColor;  // "danger", "accent", "success" or "tertiary"
  QString tagSymbol;
  double stripeOpacity = 0;
  QString dateText;  // the short date; "Archived" once archived
  bool archived = false;
  QString accessibleLabel;
  QString rowText;  // the update row's text: the note, else the subject

  bool operator==(const AnswerItemRow&) const = default;
};

// A group of an answer's conversations (need you, worth a look, updates)
// for a Repeater. apply() changes only what changed, row by row and keyed
// by id, so cards keep their hover and copied state while the answer
// streams. Main thread only.
class AnswerItemsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    NameRole,
    EmailRole,
    UnreadRole,
    SubjectRole,
    NoteRole,
    CodeRole,
    TagTitleRole,
    TagColorRole,
    TagSymbolRole,
    StripeOpacityRole,
    DateTextRole,
    ArchivedRole,
    AccessibleLabelRole,
    RowTextRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int count() const { return static_cast<int>(rows_.size()); }
  const std::vector<AnswerItemRow>& rows() const { return rows_; }
  void apply(std::vector<AnswerItemRow> rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<AnswerItemRow> rows_;
};

}  // namespace quillmere
