#pragma once

#include <QAbstractListModel>
#include <QString>

#include <map>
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
  bool leaving = false;  // gone from the answer, drawn fading out until dropped

  bool operator==(const AnswerItemRow&) const = default;
};

// A group of an answer's conversations (need you, worth a look, updates)
// for a Repeater. apply() changes only what changed, row by row and keyed
// by id, so cards keep their hover and copied state while the answer
// streams. With a leave duration, a row gone from the answer stays that
// long in its place marked leaving, so that its view can fade it out; a row
// that comes back meanwhile is the same row again. Main thread only.
class AnswerItemsModel : public QAbstractListModel {
  Q_OBJECT
  // The rows in the answer, leaving ones not counted.
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // Milliseconds a row gone from the answer stays marked leaving; 0 drops it at once.
  Q_PROPERTY(int leaveDuration READ leaveDuration WRITE setLeaveDuration NOTIFY leaveDurationChanged)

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
    LeavingRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int count() const;
  // Every row, leaving ones included.
  const std::vector<AnswerItemRow>& rows() const { return rows_; }
  void apply(std::vector<AnswerItemRow> rows);

  int leaveDuration() const { return leaveDuration_; }
  void setLeaveDuration(int milliseconds);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();
  void leaveDurationChanged();

 private:
  void leave(int index);
  void drop(const QString& id, quint64 departure);

  std::vector<AnswerItemRow> rows_;
  int leaveDuration_ = 0;
  // The departure under way of each leaving row; a row that comes back and
  // leaves again starts a new one, so the old timer drops nothing.
  std::map<QString, quint64> departures_;
  quint64 nextDeparture_ = 0;
};

}  // namespace quillmere
