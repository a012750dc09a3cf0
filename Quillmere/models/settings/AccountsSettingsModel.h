#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "model/Account.h"
#include "models/base/RecordListModel.h"
#include "models/settings/AccountEditorModel.h"

namespace quillmere {

class AppModel;

// The Accounts pane: the list of accounts and the editor of the selected one.
// A row is a map of: id, title (the label, else the address), address,
// provider (raw value, for its logo) and needsAttention (the engine's last
// status is offline or authFailed).
//
// Selection: the first account once the pane appears with none; afterwards,
// whenever the list of ids changes (an account added, removed or moved),
// the selection stays while its id is listed and otherwise moves to the
// first id (none without accounts). The editor exists exactly while the
// selection names a listed account, one editor per account id: choosing
// another account drops the old editor with its state. Main thread only.
class AccountsSettingsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::RecordListModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(QString selection READ selection WRITE select NOTIFY selectionChanged)
  Q_PROPERTY(quillmere::AccountEditorModel* editor READ editor NOTIFY editorChanged)

 public:
  explicit AccountsSettingsModel(QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  // The rows for these accounts, in their order; `problem` gives an
  // account's problem text, if any.
  static QVariantList rowsFor(const std::vector<Account>& accounts,
                              const std::function<std::optional<std::string>(const std::string&)>& problem);

  QVariantList rows() const { return rows_->records(); }
  RecordListModel* rowsModel() const { return rows_; }
  QString selection() const { return selection_; }
  // A click on a row.
  void select(const QString& accountID);
  AccountEditorModel* editor() const { return editor_; }

  // What every new editor reaches outside its form; tests and the tour
  // give fakes. Replaces the editor shown now by a fresh one.
  void setEditorEnvironment(AccountEditorModel::Environment environment);

  // The view calls this whenever the pane is shown.
  Q_INVOKABLE void appeared();
  // The add button under the list: asks for the settings window to close
  // first (closeWindowRequested), then starts adding an account.
  Q_INVOKABLE void addFromList();
  // The empty state's action: starts adding; the window stays.
  Q_INVOKABLE void addFromEmptyState();

 Q_SIGNALS:
  void appChanged();
  void rowsChanged();
  void selectionChanged();
  void editorChanged();
  void closeWindowRequested();

 private:
  void accountsChanged();
  void refreshRows();
  void setSelection(const QString& accountID);
  // Makes, keeps or drops the editor so that it matches the selection, and
  // hands the kept one the account's stored value.
  void updateEditor(bool fresh = false);
  std::vector<std::string> ids() const;

  QPointer<AppModel> app_;
  RecordListModel* rows_ =
      new RecordListModel({"id", "title", "address", "provider", "needsAttention"}, QStringLiteral("id"), this);
  QString selection_;
  std::vector<std::string> ids_;  // as last seen, to tell a change of the list from other changes
  bool appeared_ = false;
  AccountEditorModel::Environment editorEnvironment_ = AccountEditorModel::Environment::standard();
  AccountEditorModel* editor_ = nullptr;  // a child of this model
};

}  // namespace quillmere
