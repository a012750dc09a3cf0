#pragma once

#include <string>
#include <unordered_map>

#include <QObject>
#include <QPointer>

#include "models/AppModel.h"
#include "models/ThreadTable.h"
#include "models/ThreadTableModel.h"

namespace quillmere {

// The list pane behind the conversation table: after every change of the
// application model it hands the table a new value (the listed
// conversations, the switches the mailbox and search decide, the account
// badges, the selection bound to the model's) and turns what the table
// reports into model commands: row actions, keys, paging (every request
// goes to AppModel::loadMore, which raises the limit at most once per
// delivered snapshot) and a bundle's "Archive All".
//
// Redraws are coalesced: the value is handed over on the next turn of the
// event loop, as a window redraws, so a binding written by the table never
// re-enters it. Main thread only; the application model must outlive it.
class ThreadListModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::ThreadTableModel* table READ table CONSTANT)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

 public:
  explicit ThreadListModel(QObject* parent = nullptr);
  explicit ThreadListModel(AppModel* app, QObject* parent = nullptr);

  AppModel* app() const { return app_; }
  void setApp(AppModel* app);
  ThreadTableModel* table() const { return table_; }
  bool isEmpty() const { return isEmpty_; }

  // The value the table gets now.
  ThreadTable value();
  // Hands the current value to the table at once.
  void redraw();

  // The table's inputs that the pane decides.
  bool showsRecipients() const;
  bool showsInboxAction() const;
  bool showsSections() const;
  bool bundlesSenders() const;
  std::unordered_map<std::string, AccountBadge> accountBadges() const;

  // What the table reports.
  bool handleKey(const std::string& key);
  void perform(const RowAction& action, const ThreadSummary& thread);
  void archiveBundle(const std::vector<ThreadSummary>& threads);

 Q_SIGNALS:
  void appChanged();
  void isEmptyChanged();

 private:
  void scheduleRedraw();

  QPointer<AppModel> app_;
  ThreadTableModel* table_;  // owned as a child
  bool redrawPending_ = false;
  bool isEmpty_ = true;
  // The model's list as last handed over, shared with the table's rows.
  qint64 listVersion_ = -1;
  ThreadTable::ThreadList list_;
};

}  // namespace quillmere
