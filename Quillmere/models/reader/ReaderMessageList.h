#pragma once

#include <QAbstractListModel>

#include <cstdint>
#include <set>
#include <vector>

#include "model/MessageDetail.h"

namespace quillmere {

// The rows of the reader's conversation column: one per message of the open
// conversation, oldest first, each with whether it shows expanded. A new
// message list is applied with the smallest change (rows that left are
// removed, new ones inserted, changed ones updated in place), so the views
// of the other messages (and their web pages) stay. Main thread only.
class ReaderMessageList : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    RowIDRole = Qt::UserRole + 1,
    // The message's fields a view reads (MessageDetail in QML form).
    MessageRole,
    IsExpandedRole,
    // The first row draws no hairline above it.
    IsFirstRole,
  };

  explicit ReaderMessageList(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(messages_.size()); }

  const std::vector<MessageDetail>& messages() const { return messages_; }
  // The message of the row with this id; null when none.
  const MessageDetail* message(std::int64_t rowID) const;
  // Shown expanded: in the set, or the only message.
  bool isExpanded(std::int64_t rowID) const;

  void setMessages(const std::vector<MessageDetail>& messages);
  void setExpanded(const std::set<std::int64_t>& expanded);
  // Both at once: rows that leave are removed as they were, new ones come
  // in their form, and only rows that stay are told of a change of form.
  void setMessages(const std::vector<MessageDetail>& messages, const std::set<std::int64_t>& expanded);

  // The QML form of a message: id, accountID, folderRole, subject, fromName,
  // fromEmail, to and cc (lists of {name, email}), date, isUnread,
  // isStarred, isBodyLoaded, text, html, listUnsubscribe and attachments
  // (lists of {filename, mimeType, size, isInline}).
  static QVariantMap toVariant(const MessageDetail& message);

 Q_SIGNALS:
  void countChanged();

 private:
  void setRows(const std::vector<MessageDetail>& messages);
  // The ids of the messages the rows show now.
  std::set<std::int64_t> shownIDs() const;
  // Tells the rows among `shown` (those that had views) whose membership in
  // the expanded set differs from `before`.
  void expansionChanged(const std::set<std::int64_t>& before, const std::set<std::int64_t>& shown);

  std::vector<MessageDetail> messages_;
  std::set<std::int64_t> expanded_;
};

}  // namespace quillmere
