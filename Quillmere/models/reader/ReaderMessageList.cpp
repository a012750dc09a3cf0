/*
 * Holds the conversation's messages as a flat Qt list model and turns each new list into removals,
 * insertions and in-place updates. setRows() does that work by matching row ids, which it takes to
 * be unique within a list. Whether a row shows expanded is not stored with it but worked out from
 * expanded_ and the number of rows, so a change to either has to be announced with IsExpandedRole.
 * The setMessages() that takes both swaps the set first, then the rows, then tells the rows that
 * stayed.
 */
#include "models/reader/ReaderMessageList.h"

#include <QDateTime>

#include <algorithm>
#include <unordered_set>

namespace quillmere {

namespace {

QString qString(const std::string& text) { return QString::fromStdString(text); }

QVariantList addresses(const std::vector<Address>& list) {
  QVariantList out;
  for (const auto& address : list)
    out.append(QVariantMap{{QStringLiteral("name"), qString(address.name)}, {QStringLiteral("email"), qString(address.email)}});
  return out;
}

}  // namespace

ReaderMessageList::ReaderMessageList(QObject* parent) : QAbstractListModel(parent) {}

int ReaderMessageList::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

QHash<int, QByteArray> ReaderMessageList::roleNames() const {
  return {{RowIDRole, "rowID"}, {MessageRole, "message"}, {IsExpandedRole, "isExpanded"}, {IsFirstRole, "isFirst"}};
}

QVariant ReaderMessageList::data(const QModelIndex& index, int role) const {
  // Turns away an invalid index, a row out of range or another model's index, so the lookup below
  // stays within messages_.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const MessageDetail& message = messages_[static_cast<size_t>(index.row())];
  switch (role) {
    case RowIDRole: return QVariant::fromValue<qint64>(message.id);
    case MessageRole: return toVariant(message);
    case IsExpandedRole: return isExpanded(message.id);
    case IsFirstRole: return index.row() == 0;
    default: return {};
  }
}

QVariantMap ReaderMessageList::toVariant(const MessageDetail& message) {
  QVariantList attachments;
  for (const auto& attachment : message.attachments) {
    attachments.append(QVariantMap{{QStringLiteral("filename"), qString(attachment.filename)},
                                   {QStringLiteral("mimeType"), qString(attachment.mimeType)},
                                   {QStringLiteral("size"), QVariant::fromValue<qint64>(attachment.size)},
                                   {QStringLiteral("isInline"), attachment.isInline}});
  }
  // The keys are the names QML reads. The date goes from seconds to whole milliseconds, 1.5 s
  // becoming 1500.
  return {
      {QStringLiteral("id"), QVariant::fromValue<qint64>(message.id)},
      {QStringLiteral("accountID"), qString(message.accountID)},
      {QStringLiteral("folderRole"), qString(std::string(rawValue(message.folderRole)))},
      {QStringLiteral("subject"), qString(message.subject)},
      {QStringLiteral("fromName"), qString(message.from.name)},
      {QStringLiteral("fromEmail"), qString(message.from.email)},
      {QStringLiteral("to"), addresses(message.to)},
      {QStringLiteral("cc"), addresses(message.cc)},
      {QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(message.date.secondsSince1970 * 1000))},
      {QStringLiteral("isUnread"), message.isUnread},
      {QStringLiteral("isStarred"), message.isStarred},
      {QStringLiteral("isBodyLoaded"), message.isBodyLoaded},
      {QStringLiteral("text"), qString(message.text)},
      {QStringLiteral("html"), qString(message.html)},
      {QStringLiteral("listUnsubscribe"), qString(message.listUnsubscribe)},
      {QStringLiteral("attachments"), attachments},
  };
}

const MessageDetail* ReaderMessageList::message(std::int64_t rowID) const {
  // The pointer leads into messages_, so it holds only until the rows next change.
  auto found = std::find_if(messages_.begin(), messages_.end(), [&](const MessageDetail& m) { return m.id == rowID; });
  return found == messages_.end() ? nullptr : &*found;
}

// With a single row this is true whatever expanded_ holds, and expanded_ itself is left as it was.
bool ReaderMessageList::isExpanded(std::int64_t rowID) const { return expanded_.count(rowID) || messages_.size() == 1; }

void ReaderMessageList::setMessages(const std::vector<MessageDetail>& messages) {
  const int before = count();
  setRows(messages);
  // Sent after the rows have settled, and not when as many rows arrived as left.
  if (count() != before) Q_EMIT countChanged();
}

// Rows leave and arrive without disturbing the others: removals first, then
// insertions where the new list has rows the old one lacked, each run of
// neighbouring rows in one step (a conversation opens with one insertion).
// Both lists are in the store's order (date, then row id); should the kept
// rows ever come in another order, the whole list is replaced.
void ReaderMessageList::setRows(const std::vector<MessageDetail>& messages) {
  // Taken before any row moves, for the one-message rule at the end.
  const bool wasSingle = messages_.size() == 1;
  std::unordered_set<std::int64_t> incoming;
  for (const auto& message : messages) incoming.insert(message.id);
  auto leaves = [&](int row) { return !incoming.count(messages_[static_cast<size_t>(row)].id); };
  // Going from the end keeps the numbers of the rows still to be looked at. From 0, 1, 3, 4, 5 to
  // 0, 4, row 4 goes first, then rows 1 to 2 in one step.
  for (int last = count() - 1; last >= 0; --last) {
    if (!leaves(last)) continue;
    int first = last;
    while (first > 0 && leaves(first - 1)) --first;
    // Qt needs the begin call before the data changes and the end call after it; the row numbers
    // are inclusive and refer to the list before the removal.
    beginRemoveRows({}, first, last);
    messages_.erase(messages_.begin() + first, messages_.begin() + last + 1);
    endRemoveRows();
    // The row before the run is already known to stay, or there is none, so the loop steps down
    // past it from here.
    last = first;
  }
  // What is left in messages_ is in both lists; an incoming id not in this set is new.
  std::unordered_set<std::int64_t> kept;
  for (const auto& message : messages_) kept.insert(message.id);
  size_t cursor = 0;  // into messages_
  for (size_t index = 0; index < messages.size();) {
    if (cursor < messages_.size() && messages_[cursor].id == messages[index].id) {
      ++cursor;
      ++index;
      continue;
    }
    // The row at the cursor differs, yet this id is further on in messages_: from 1, 2 to 2, 1 it
    // happens at once. After the reset views read everything anew, so the updates below are
    // skipped.
    if (kept.count(messages[index].id)) {  // a kept row out of order
      beginResetModel();
      messages_ = messages;
      endResetModel();
      return;
    }
    size_t end = index + 1;
    while (end < messages.size() && !kept.count(messages[end].id)) ++end;
    const int row = static_cast<int>(cursor);
    // From 1, 3, 4 to 0, 1, 3, 4, 5 this inserts at row 0, walks over the three kept rows, then
    // inserts at row 4.
    beginInsertRows({}, row, row + static_cast<int>(end - index) - 1);
    messages_.insert(messages_.begin() + row, messages.begin() + static_cast<std::ptrdiff_t>(index),
                     messages.begin() + static_cast<std::ptrdiff_t>(end));
    endInsertRows();
    // Steps over the new rows, back to the kept row that was waiting at the cursor.
    cursor += end - index;
    index = end;
  }
  // Same rows now: update those whose fields changed.
  for (size_t row = 0; row < messages.size(); ++row) {
    // Rows now match by position and id, so a difference here lies in the other fields, such as a
    // body that has loaded.
    if (messages_[row] == messages[row]) continue;
    messages_[row] = messages[row];
    QModelIndex changed = index(static_cast<int>(row));
    Q_EMIT dataChanged(changed, changed, {MessageRole});
  }
  // The first row and the one-message rule follow the new list.
  if (!messages_.empty()) Q_EMIT dataChanged(index(0), index(std::min(count() - 1, 1)), {IsFirstRole});
  // Going to or from one row can change the form of rows whose ids neither joined nor left the
  // set: with an empty set, 7 alone is expanded, and collapses when 8 arrives.
  if (wasSingle != (messages_.size() == 1) && !messages_.empty())
    Q_EMIT dataChanged(index(0), index(count() - 1), {IsExpandedRole});
}

void ReaderMessageList::setMessages(const std::vector<MessageDetail>& messages,
                                    const std::set<std::int64_t>& expanded) {
  std::set<std::int64_t> before = std::move(expanded_);
  expanded_ = expanded;
  // Read before the rows change, to tell rows that stay from rows that arrive. The new set is
  // already in place, so inserted rows are read in their final form.
  std::set<std::int64_t> shown = shownIDs();
  setMessages(messages);
  expansionChanged(before, shown);
}

void ReaderMessageList::setExpanded(const std::set<std::int64_t>& expanded) {
  std::set<std::int64_t> before = std::move(expanded_);
  // The rows stay as they are; ids without a row may be in the set and have no effect until one
  // arrives.
  expanded_ = expanded;
  expansionChanged(before, shownIDs());
}

std::set<std::int64_t> ReaderMessageList::shownIDs() const {
  std::set<std::int64_t> shown;
  for (const auto& message : messages_) shown.insert(message.id);
  return shown;
}

// Runs after expanded_ and the rows are both new. With 1, 3 expanded before and 4 now, and rows 1,
// 2, 3 giving way to 3, 4, 5, row 3 alone is told: 4 and 5 had no view to correct.
void ReaderMessageList::expansionChanged(const std::set<std::int64_t>& before, const std::set<std::int64_t>& shown) {
  for (int row = 0; row < count(); ++row) {
    std::int64_t id = messages_[static_cast<size_t>(row)].id;
    if (shown.count(id) && before.count(id) != expanded_.count(id))
      Q_EMIT dataChanged(index(row), index(row), {IsExpandedRole});
  }
}

}  // namespace quillmere
