#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/sidebar/FolderRowsModel.h"
#include "store/FolderRecord.h"

namespace quillmere {

class AppModel;

// What the sidebar's folders section shows and does: the user folders (or
// Gmail labels) as an indented tree grouped by account, each folder's menu,
// the "plus" of the heading, and the delete confirmation. Server changes
// are the application model's; creating and renaming open the folder sheet
// by setting AppModel::folderSheet. Its own state is the disclosure setting
// "sidebarFoldersExpanded" and the folder whose deletion awaits
// confirmation.
//
// groups: a list of {accountID, caption ("" with fewer than two accounts),
// folders}; each folder a map of the roles of FolderRowsModel.
//
// Main thread only; the application model must outlive it.
class FoldersSectionModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString plusLabel READ plusLabel NOTIFY changed)
  Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
  Q_PROPERTY(quillmere::FolderRowsModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(QVariantList colorChoices READ colorChoices CONSTANT)
  Q_PROPERTY(bool isConfirmingDelete READ isConfirmingDelete NOTIFY deletingChanged)
  Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY deletingChanged)
  Q_PROPERTY(QString deleteActionTitle READ deleteActionTitle NOTIFY deletingChanged)
  Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deletingChanged)

 public:
  explicit FoldersSectionModel(QObject* parent = nullptr);
  explicit FoldersSectionModel(AppModel* app, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  // "Labels" when every account is a Gmail one (and there is one), else "Folders".
  QString title() const { return title_; }
  // "New label" or "New folder", after the title.
  QString plusLabel() const { return plusLabel_; }
  bool expanded() const { return expanded_; }
  QVariantList groups() const;
  // The groups as one list for a list view that makes only the rows on
  // screen: per group a caption row ({kind: "caption", caption}) when the
  // caption is not empty, then its folders (kind "folder"), each with a
  // `key` unique in the list. Empty while the section is folded.
  FolderRowsModel* rowsModel() const { return rows_; }
  QVariantList rows() const;
  // The colour submenu after "None": {name, title} for each FolderColor.
  QVariantList colorChoices() const;

  bool isConfirmingDelete() const { return deleting_.has_value(); }
  // "Delete “Name”?", "" with nothing to confirm.
  QString deleteTitle() const;
  // "Delete Folder" or "Delete Label".
  QString deleteActionTitle() const;
  QString deleteMessage() const;
  const std::optional<FolderRecord>& deleting() const { return deleting_; }

  // "label" for a folder of a Gmail account, else "folder" (also when the
  // account no longer exists).
  QString kind(const FolderRecord& folder) const;

  Q_INVOKABLE void toggleExpanded();
  // The heading's "plus": a new top-level folder in the filtered account.
  Q_INVOKABLE void newFolder();
  // Commands of a folder row, by row id; an unknown id does nothing.
  Q_INVOKABLE void showFolder(qint64 folderID);
  Q_INVOKABLE void newFolderInside(qint64 folderID);
  Q_INVOKABLE void rename(qint64 folderID);
  // "" removes the colour.
  Q_INVOKABLE void setColor(qint64 folderID, const QString& colorName);
  // Asks for confirmation; confirmDelete() deletes, cancelDelete() does not.
  Q_INVOKABLE void requestDelete(qint64 folderID);
  Q_INVOKABLE void confirmDelete();
  Q_INVOKABLE void cancelDelete();

 Q_SIGNALS:
  void appChanged();
  void changed();
  void groupsChanged();
  void deletingChanged();

 private:
  void refresh();
  std::optional<FolderRecord> folderWithID(qint64 id) const;

  QPointer<AppModel> app_;
  QString title_;
  QString plusLabel_;
  bool expanded_ = true;
  // Every row, shown or folded away; the caption rows only with several
  // accounts.
  std::vector<FolderRow> all_;
  FolderRowsModel* rows_ = new FolderRowsModel(this);
  std::optional<FolderRecord> deleting_;
};

}  // namespace quillmere
