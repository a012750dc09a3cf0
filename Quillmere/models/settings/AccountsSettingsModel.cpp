/*
 * Keeps the account rows, the selected id and a single editor in step with the app's accounts. The
 * app's signals lead to accountsChanged or refreshRows, clicks and keys to setSelection, and
 * whatever may change the selected account ends in updateEditor, which keeps, replaces or drops
 * the editor. The last seen ids and last told index are stored to tell real changes from repeated
 * ones. Before the first appearance prepare can build an editor ahead, which updateEditor later
 * takes over or lets go.
 */
#include "models/settings/AccountsSettingsModel.h"

#include <algorithm>
#include <utility>

#include <QVariantMap>

#include "model/Provider.h"
#include "models/app/AppModel.h"

namespace quillmere {

AccountsSettingsModel::AccountsSettingsModel(QObject* parent) : QObject(parent) {}

void AccountsSettingsModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    connect(app_, &AppModel::accountsChanged, this, &AccountsSettingsModel::accountsChanged);
    connect(app_, &AppModel::statusesChanged, this, &AccountsSettingsModel::refreshRows);
  }
  ids_ = ids();
  refreshRows();
  Q_EMIT appChanged();
  // A fresh editor even for the same account id, because the old one was made with the previous
  // app.
  updateEditor(true);
}

QVariantList AccountsSettingsModel::rowsFor(
    const std::vector<Account>& accounts,
    const std::function<std::optional<std::string>(const std::string&)>& problem) {
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(accounts.size()));
  for (const Account& account : accounts) {
    QVariantMap row;
    row[QStringLiteral("id")] = QString::fromStdString(account.id);
    row[QStringLiteral("title")] = QString::fromStdString(account.name.empty() ? account.address : account.name);
    row[QStringLiteral("address")] = QString::fromStdString(account.address);
    row[QStringLiteral("provider")] = QString::fromUtf8(rawValue(account.provider).data());
    row[QStringLiteral("needsAttention")] = problem(account.id).has_value();
    rows.append(row);
  }
  return rows;
}

void AccountsSettingsModel::refreshRows() {
  QVariantList rows;
  if (app_) rows = rowsFor(app_->accounts(), [&](const std::string& id) { return app_->problem(id); });
  if (rows_->setRecords(rows)) Q_EMIT rowsChanged();
}

std::vector<std::string> AccountsSettingsModel::ids() const {
  std::vector<std::string> ids;
  if (app_)
    for (const Account& account : app_->accounts()) ids.push_back(account.id);
  return ids;
}

void AccountsSettingsModel::accountsChanged() {
  refreshRows();
  auto now = ids();
  // Order counts: a, b becoming b, a is a change, a renamed account is not. An empty selection is
  // not found among the ids, so the first account added to an empty list gets selected.
  const bool listChanged = now != ids_;
  ids_ = std::move(now);
  if (listChanged && appeared_) {
    const std::string selected = selection_.toStdString();
    if (std::find(ids_.begin(), ids_.end(), selected) == ids_.end())
      setSelection(ids_.empty() ? QString() : QString::fromStdString(ids_.front()));
  }
  // Needed even when the selection stays: a reorder moves its index, and an edited account's new
  // values must reach the editor.
  noteSelectedIndex();
  updateEditor();
}

void AccountsSettingsModel::select(const QString& accountID) { setSelection(accountID); }

int AccountsSettingsModel::selectedIndex() const {
  const auto found = std::find(ids_.begin(), ids_.end(), selection_.toStdString());
  return found == ids_.end() ? -1 : static_cast<int>(found - ids_.begin());
}

void AccountsSettingsModel::noteSelectedIndex() {
  const int now = selectedIndex();
  if (now == selectedIndex_) return;
  selectedIndex_ = now;
  Q_EMIT selectedIndexChanged();
}

bool AccountsSettingsModel::selectByKey(int key) {
  if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Home && key != Qt::Key_End) return false;
  if (ids_.empty()) return true;
  const int last = static_cast<int>(ids_.size()) - 1;
  const int at = selectedIndex();
  // Zero serves both Home and a list with nothing selected. With three accounts and the last
  // selected, Down gives min(2, 3) = 2, and setSelection then returns at once.
  int next = 0;
  if (at >= 0) {
    switch (key) {
      case Qt::Key_Up: next = std::max(0, at - 1); break;
      case Qt::Key_Down: next = std::min(last, at + 1); break;
      case Qt::Key_End: next = last; break;
      default: break;
    }
  }
  setSelection(QString::fromStdString(ids_[static_cast<size_t>(next)]));
  return true;
}

void AccountsSettingsModel::setSelection(const QString& accountID) {
  if (selection_ == accountID) return;
  selection_ = accountID;
  // Told before the editor is swapped, so a directly connected handler still sees the previous
  // editor.
  Q_EMIT selectionChanged();
  noteSelectedIndex();
  updateEditor();
}

void AccountsSettingsModel::updateEditor(bool fresh) {
  std::optional<Account> account;
  if (app_ && !selection_.isEmpty()) account = app_->account(selection_.toStdString());
  if (!fresh && editor_ && account && editor_->account().id == account->id) {
    editor_->setOriginal(*account);
    return;
  }
  // Nothing shown and nothing to show; an editor made ahead is left for appeared to deal with.
  if (!editor_ && !account) return;
  // Compared at the end: when the editor made ahead is taken over, form() gives the same pointer
  // before and after, so formChanged stays silent.
  AccountEditorModel* const formBefore = form();
  AccountEditorModel* old = editor_;
  editor_ = nullptr;
  if (account) {
    // The one made ahead holds no edits: it is the new editor if it was
    // made from this very value.
    if (!fresh && prepared_ && prepared_->original() == *account)
      editor_ = std::exchange(prepared_, nullptr);
    else
      editor_ = new AccountEditorModel(app_, *account, app_->timers(), editorEnvironment_, this);
    if (appeared_) editor_->appeared();
  }
  if (old) old->close();
  dropPrepared();
  Q_EMIT editorChanged();
  if (form() != formBefore) Q_EMIT formChanged();
  // The view may still hold the old editor until it has rebuilt its form.
  if (old) old->deleteLater();
}

void AccountsSettingsModel::dropPrepared() {
  if (!prepared_) return;
  AccountEditorModel* const formBefore = form();
  // Later: the view may still hold it until it has rebuilt its form.
  std::exchange(prepared_, nullptr)->deleteLater();
  if (form() != formBefore) Q_EMIT formChanged();
}

void AccountsSettingsModel::setEditorEnvironment(AccountEditorModel::Environment environment) {
  editorEnvironment_ = std::move(environment);
  // Made with the old environment, so it must not be taken over later.
  dropPrepared();
  updateEditor(true);
}

void AccountsSettingsModel::prepare() {
  if (appeared_ || editor_ || prepared_ || !app_ || ids_.empty()) return;
  auto account = app_->account(ids_.front());
  if (!account) return;
  prepared_ = new AccountEditorModel(app_, *account, app_->timers(), editorEnvironment_, this);
  Q_EMIT formChanged();
}

void AccountsSettingsModel::appeared() {
  // Set first, so that an editor made by the selection below is told it has appeared.
  appeared_ = true;
  if (selection_.isEmpty() && !ids_.empty()) setSelection(QString::fromStdString(ids_.front()));
  if (editor_) editor_->appeared();
  // Still here: the selection needed no new editor.
  dropPrepared();
}

void AccountsSettingsModel::addFromList() {
  // Sent even without an app; directly connected handlers finish before adding starts.
  Q_EMIT closeWindowRequested();
  if (app_) app_->startAddingAccount();
}

void AccountsSettingsModel::addFromEmptyState() {
  if (app_) app_->startAddingAccount();
}

// Defined here because the header only declares AppModel, and QPointer needs the full type to
// convert to it.
AppModel* AccountsSettingsModel::app() const { return app_; }

}  // namespace quillmere
