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
// another account drops the old editor with its state. Before the pane first
// appears, the editor its appearance will show can be made ahead (prepare):
// it becomes the editor, state and all, if that account is still the first
// and unchanged then, and is dropped otherwise. Main thread only.
class AccountsSettingsModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::RecordListModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(QString selection READ selection WRITE select NOTIFY selectionChanged)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
  Q_PROPERTY(quillmere::AccountEditorModel* editor READ editor NOTIFY editorChanged)
  Q_PROPERTY(quillmere::AccountEditorModel* form READ form NOTIFY formChanged)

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
  // A key pressed while the list has the keyboard (Qt::Key): Up and Down
  // select the account before and after the selected one, Home and End the
  // first and the last, as the conversation list moves; with none selected
  // any of them selects the first. True when the list takes the key, also
  // at either end where the selection stays.
  Q_INVOKABLE bool selectByKey(int key);
  // The selected account's place in the list, -1 when none.
  int selectedIndex() const;
  AccountEditorModel* editor() const { return editor_; }
  // The editor the detail column's form is made for: the editor, else the
  // one made ahead. Changes only when that object does, so a form made
  // ahead stays when its editor becomes the pane's.
  AccountEditorModel* form() const { return editor_ ? editor_ : prepared_; }

  // What every new editor reaches outside its form; tests and the tour
  // give fakes. Replaces the editor shown now by a fresh one.
  void setEditorEnvironment(AccountEditorModel::Environment environment);

  // The view calls this whenever the pane is shown.
  Q_INVOKABLE void appeared();
  // Makes ahead the editor the first appearance will show (the first
  // account's, not yet appeared: nothing is saved), so that its form can be
  // made while the window is idle. Does nothing once the pane has appeared,
  // or with no account.
  Q_INVOKABLE void prepare();
  // The add button under the list: asks for the settings window to close
  // first (closeWindowRequested), then starts adding an account.
  Q_INVOKABLE void addFromList();
  // The empty state's action: starts adding; the window stays.
  Q_INVOKABLE void addFromEmptyState();

 Q_SIGNALS:
  void appChanged();
  void rowsChanged();
  void selectionChanged();
  void selectedIndexChanged();
  void editorChanged();
  void formChanged();
  void closeWindowRequested();

 private:
  void accountsChanged();
  void refreshRows();
  void setSelection(const QString& accountID);
  // Tells when the selected account's place changed (a new selection, or
  // the list reordered under it).
  void noteSelectedIndex();
  // Makes, keeps or drops the editor so that it matches the selection, and
  // hands the kept one the account's stored value.
  void updateEditor(bool fresh = false);
  // Lets the editor made ahead go, and tells when the form changes with it.
  void dropPrepared();
  std::vector<std::string> ids() const;

  QPointer<AppModel> app_;
  RecordListModel* rows_ =
      new RecordListModel({"id", "title", "address", "provider", "needsAttention"}, QStringLiteral("id"), this);
  QString selection_;
  std::vector<std::string> ids_;  // as last seen, to tell a change of the list from other changes
  int selectedIndex_ = -1;  // as last told
  bool appeared_ = false;
  AccountEditorModel::Environment editorEnvironment_ = AccountEditorModel::Environment::standard();
  AccountEditorModel* editor_ = nullptr;  // a child of this model
  AccountEditorModel* prepared_ = nullptr;  // a child of this model; only before the pane appears
};

}  // namespace quillmere
