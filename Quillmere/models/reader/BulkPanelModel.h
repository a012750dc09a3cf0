#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "model/FolderRole.h"
#include "model/ThreadSummary.h"
#include "store/FolderRecord.h"

namespace quillmere {

class AppModel;

// What the reader shows while several conversations are selected: their
// number, a stack of up to three envelope cards, and buttons that act on
// all of them. Every value is derived again from the application model's
// selection, list and folders. Main thread only; the application model
// must outlive it.
class BulkPanelModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(int cardCount READ cardCount NOTIFY changed)
  Q_PROPERTY(bool anyUnread READ anyUnread NOTIFY changed)
  Q_PROPERTY(QString markTitle READ markTitle NOTIFY changed)
  Q_PROPERTY(QString markSymbol READ markSymbol NOTIFY changed)
  // The Move To menu's items, each {index, title}; empty hides the menu.
  Q_PROPERTY(QVariantList folders READ folderItems NOTIFY changed)

 public:
  static constexpr int kMaxCards = 3;

  explicit BulkPanelModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  std::vector<ThreadSummary> selection() const;
  int count() const { return static_cast<int>(selection().size()); }
  QString countText() const;
  int cardCount() const { return std::min(count(), kMaxCards); }
  bool anyUnread() const;
  QString markTitle() const { return anyUnread() ? "Mark as Read" : "Mark as Unread"; }
  QString markSymbol() const { return anyUnread() ? "envelope.open" : "envelope.badge"; }
  // The user folders of the selection's one account, in the model's order;
  // none when the selection spans accounts or is empty.
  std::vector<FolderRecord> folders() const;
  QVariantList folderItems() const;

  // Moves every selected conversation's shown rows to the archive or trash
  // (AppModel::moveSelected): only what moved is counted; the selection
  // ends, with the Undo toast only when something moved.
  Q_INVOKABLE void archive();
  Q_INVOKABLE void moveToTrash();
  Q_INVOKABLE void toggleRead();
  Q_INVOKABLE void star();
  // The Move To menu's item (an index of folders()).
  Q_INVOKABLE void moveTo(int index);

 Q_SIGNALS:
  void appChanged();
  void changed();

 private:
  QPointer<AppModel> app_;
};

}  // namespace quillmere
