#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

#include "models/ai/ChatHistory.h"
#include "models/base/RecordListModel.h"

namespace quillmere {

class AppModel;

// What the chat history panel shows: the stored chats that match the
// search, under their day headings, each with its date and whether it is
// the chat on screen; the empty texts; and whether "Clear History…" is
// offered. Opening a chat and starting a new one close the panel (the
// assistant's showsHistory); deleting leaves it open.
//
// The panel's own state is its search text; a new panel starts with none.
// Main thread only; the application model must outlive it.
class HistoryPanelModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // {kind: "header", title} and {kind: "chat", id, title, date, isCurrent}
  // records in order, each with a `key` unique in the list.
  Q_PROPERTY(quillmere::RecordListModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY rowsChanged)
  Q_PROPERTY(bool hasChats READ hasChats NOTIFY rowsChanged)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY rowsChanged)
  // The line under "No chats yet"; empty while chats are stored.
  Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY rowsChanged)

 public:
  explicit HistoryPanelModel(QObject* parent = nullptr);
  ~HistoryPanelModel() override;

  AppModel* app() const;
  void setApp(AppModel* app);
  QString query() const { return query_; }
  void setQuery(const QString& query);

  RecordListModel* rowsModel() const { return rows_; }
  QVariantList rows() const { return rows_->records(); }
  bool isEmpty() const { return isEmpty_; }
  bool hasChats() const { return hasChats_; }
  QString emptyTitle() const;
  QString emptyDetail() const;

  // The chats shown and their groups, as last computed.
  const std::vector<ChatHistory::Group>& groups() const { return groups_; }

  Q_INVOKABLE void open(const QString& id);
  // Deletes without opening; the panel stays.
  Q_INVOKABLE void remove(const QString& id);
  Q_INVOKABLE void newChat();
  // "Delete All Chats" of the confirmation.
  Q_INVOKABLE void deleteAll();

 Q_SIGNALS:
  void appChanged();
  void queryChanged();
  void rowsChanged();

 private:
  void refresh();
  void close();

  QPointer<AppModel> app_;
  QString query_;
  std::unique_ptr<ChatSearch> search_;
  std::vector<ChatHistory::Group> groups_;
  RecordListModel* rows_ =
      new RecordListModel({"key", "kind", "id", "title", "date", "isCurrent"}, QStringLiteral("key"), this);
  bool isEmpty_ = true;
  bool hasChats_ = false;
};

}  // namespace quillmere
