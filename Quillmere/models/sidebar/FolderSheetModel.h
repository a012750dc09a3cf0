#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/app/FolderSheet.h"
#include "models/sidebar/FolderOperations.h"
#include "store/FolderRecord.h"

namespace quillmere {

class AppModel;

// The state of the folder sheet: creating a folder (a label on Gmail) or
// renaming one, as AppModel::folderSheet requests. It collects the name,
// account, parent and colour, runs the save through the model's folder
// operations, shows progress and the failure sentence, and closes the
// sheet (clearing the request) when the save worked or the user cancels.
//
// Wording, symbol and parent options follow the chosen account at once.
// Only one save runs at a time; cancelling, or destroying this object,
// cancels it, and a cancelled save neither shows an error nor closes.
// Main thread only; the application model must outlive it.
class FolderSheetModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(bool isRenaming READ isRenaming NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString accountID READ accountID WRITE setAccountID NOTIFY changed)
  Q_PROPERTY(qint64 parentID READ parentID WRITE setParentID NOTIFY changed)
  Q_PROPERTY(QString colorName READ colorName WRITE setColorName NOTIFY changed)
  Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool showsAccountPicker READ showsAccountPicker NOTIFY changed)
  Q_PROPERTY(QVariantList accountOptions READ accountOptions NOTIFY changed)
  Q_PROPERTY(QVariantList parentOptions READ parentOptions NOTIFY changed)
  // Where the chosen account and parent stand among the options; -1 for none.
  Q_PROPERTY(int accountIndex READ accountIndex NOTIFY changed)
  Q_PROPERTY(int parentIndex READ parentIndex NOTIFY changed)
  Q_PROPERTY(QVariantList swatches READ swatches CONSTANT)

 public:
  explicit FolderSheetModel(QObject* parent = nullptr);
  // `operations` default to the model's own (FolderOperations::of).
  FolderSheetModel(AppModel* app, std::optional<FolderOperations> operations, QObject* parent = nullptr);

  AppModel* app() const;
  // Follows the model and sets the sheet up for its current request.
  void setApp(AppModel* app);

  // Fills the fields for the model's request: renaming takes the folder's
  // account, name and colour; creating proposes the request's account, else
  // the parent's, the conversation's, the account filter's, the first
  // account's, else none, and the parent when given.
  void setUp();

  bool isRenaming() const;
  QString name() const { return name_; }
  void setName(const QString& name);
  QString accountID() const { return accountID_; }
  void setAccountID(const QString& accountID);
  // The parent folder's row id; 0 for the top level.
  qint64 parentID() const { return parentID_; }
  void setParentID(qint64 parentID);
  // A FolderColor raw value, "" for none.
  QString colorName() const { return colorName_; }
  void setColorName(const QString& colorName);
  bool isWorking() const { return isWorking_; }
  QString error() const { return error_; }

  // "Rename “Name”", "New Folder" or "New Label".
  QString title() const;
  QString subtitle() const;
  // "pencil", "tag" (Gmail) or "folder.badge.plus".
  QString symbol() const;
  QString placeholder() const;
  // "Rename" or "Create".
  QString confirmTitle() const;
  // A name other than blanks, and no save running.
  bool canSave() const;
  // Creating, with two or more accounts.
  bool showsAccountPicker() const;
  // {id, title: "Name (address)"} per account, in model order.
  QVariantList accountOptions() const;
  // {id: 0, title: "Nothing (top level)"}, then {id, title: display path}
  // for the chosen account's user folders, without the one being renamed.
  QVariantList parentOptions() const;
  int accountIndex() const;
  int parentIndex() const;
  // {name: "", title: "No colour"}, then {name, title} per FolderColor.
  QVariantList swatches() const;
  // "label" or "folder" for the chosen account.
  QString kindWord() const;
  // The name without spaces and tabs at either end.
  static QString trimmed(const QString& name);

  // Return in the name field and the confirm button. Does nothing for a
  // blank name, without an account, or while a save runs.
  Q_INVOKABLE void save();
  // Cancels a running save, then closes the sheet.
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void appChanged();
  void changed();
  // The sheet closed itself; the request has been cleared.
  void dismissed();

 private:
  bool isGmail() const;
  std::optional<FolderRecord> parentFolder() const;
  void finish(std::optional<std::string> error);
  void dismiss();

  QPointer<AppModel> app_;
  std::optional<FolderOperations> operations_;
  std::optional<FolderSheet> sheet_;
  QString name_;
  QString accountID_;
  qint64 parentID_ = 0;
  QString colorName_;
  bool isWorking_ = false;
  QString error_;
  // The running save; deleting it cancels the model's operation.
  QPointer<QObject> saveTask_;
};

}  // namespace quillmere
