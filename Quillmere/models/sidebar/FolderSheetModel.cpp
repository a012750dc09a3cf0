/*
 * Holds the fields of the folder sheet and carries one save from them to the folder operations and
 * back. setUp() copies the model's request into the fields; wording and options are worked out
 * from these and the model on every read, so one changed() signal covers them. save() starts an
 * operation with a task object as its caller, and the answer comes back through finish(), which
 * shows the failure or closes the sheet. Deleting that task, in cancel() or together with this
 * object, cancels the save: an answer counts only while saveTask_ still points to its task.
 */
#include "models/sidebar/FolderSheetModel.h"

#include <QVariantMap>

#include "models/app/AppModel.h"
#include "models/sidebar/AccountPickerRow.h"
#include "models/sidebar/FoldersSectionModel.h"

namespace quillmere {

FolderSheetModel::FolderSheetModel(QObject* parent) : QObject(parent) {}

FolderSheetModel::FolderSheetModel(AppModel* app, std::optional<FolderOperations> operations, QObject* parent)
    : QObject(parent), operations_(std::move(operations)) {
  setApp(app);
}

void FolderSheetModel::setApp(AppModel* app) {
  if (app_ == app) return;
  // Drops the connections from the former model, whose changes would otherwise go on refreshing
  // this sheet.
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    if (!operations_) operations_ = FolderOperations::of(*app_);
    // Wording and parent options follow the accounts and folders.
    connect(app_, &AppModel::accountsChanged, this, &FolderSheetModel::changed);
    connect(app_, &AppModel::userFoldersChanged, this, &FolderSheetModel::changed);
  }
  Q_EMIT appChanged();
  // Runs for a null model too, which leaves the fields empty.
  setUp();
}

void FolderSheetModel::setUp() {
  // A copy: later changes to the model's request do not reach the fields until setUp() runs again.
  sheet_ = app_ ? app_->folderSheet() : std::nullopt;
  name_.clear();
  accountID_.clear();
  parentID_ = 0;
  colorName_.clear();
  error_.clear();
  if (sheet_) {
    if (const auto* rename = std::get_if<FolderSheet::Rename>(&sheet_->sheet)) {
      accountID_ = QString::fromStdString(rename->folder.accountID);
      name_ = QString::fromStdString(rename->folder.name());
      if (auto color = app_->color(rename->folder)) colorName_ = QString::fromUtf8(rawValue(*color).data());
    } else {
      const auto& create = std::get<FolderSheet::Create>(sheet_->sheet);
      // The first source that names an account wins. With no account in the request, a parent in
      // "c" and a conversation in "b", the result is "c".
      std::optional<std::string> proposed = create.accountID;
      if (!proposed && create.parent) proposed = create.parent->accountID;
      if (!proposed && create.thenFile) proposed = create.thenFile->accountID;
      if (!proposed) proposed = app_->accountFilter();
      if (!proposed && !app_->accounts().empty()) proposed = app_->accounts().front().id;
      accountID_ = QString::fromStdString(proposed.value_or(""));
      // Kept even if the request names another account than the parent's; parentFolder() compares
      // the accounts when saving.
      parentID_ = create.parent ? create.parent->id : 0;
    }
  }
  Q_EMIT changed();
}

bool FolderSheetModel::isRenaming() const {
  return sheet_ && std::holds_alternative<FolderSheet::Rename>(sheet_->sheet);
}

void FolderSheetModel::setName(const QString& name) {
  // An unchanged value returns without a signal, so a text field that writes back what it was just
  // told starts no further round of updates. The other setters do the same.
  if (name == name_) return;
  name_ = name;
  Q_EMIT changed();
}

// Leaves the parent as it was. One from another account counts as the top level in parentIndex()
// and parentFolder(), and is chosen again once its own account is.
void FolderSheetModel::setAccountID(const QString& accountID) {
  if (accountID == accountID_) return;
  accountID_ = accountID;
  Q_EMIT changed();
}

void FolderSheetModel::setParentID(qint64 parentID) {
  if (parentID == parentID_) return;
  parentID_ = parentID;
  Q_EMIT changed();
}

void FolderSheetModel::setColorName(const QString& colorName) {
  // A name that is no FolderColor becomes "", meaning no colour. The comparison comes after this,
  // so an unknown name signals nothing when no colour was set.
  QString stored = fromRawValue<FolderColor>(colorName.toStdString()) ? colorName : QString();
  if (stored == colorName_) return;
  colorName_ = std::move(stored);
  Q_EMIT changed();
}

bool FolderSheetModel::isGmail() const {
  if (!app_) return false;
  auto account = app_->account(accountID_.toStdString());
  return account && account->provider == Provider::gmail;
}

QString FolderSheetModel::kindWord() const {
  const bool labels =
      app_ && app_->usesLabels(accountID_.isEmpty() ? std::nullopt : std::optional<std::string>(accountID_.toStdString()));
  return labels ? QStringLiteral("label") : QStringLiteral("folder");
}

QString FolderSheetModel::title() const {
  if (const auto* rename = sheet_ ? std::get_if<FolderSheet::Rename>(&sheet_->sheet) : nullptr)
    return QStringLiteral("Rename ") + quoted(rename->folder.name());
  return QStringLiteral("New ") + capitalized(kindWord());
}

QString FolderSheetModel::subtitle() const {
  if (isRenaming()) return QStringLiteral("The new name is used on the server too, so every app you use sees it.");
  // Renaming has returned above, so a request that is present holds a Create here; without a
  // request the general wording is used.
  const bool filing = sheet_ && std::get<FolderSheet::Create>(sheet_->sheet).thenFile.has_value();
  if (filing)
    return isGmail() ? QStringLiteral("The conversation gets this label and stays where it is.")
                     : QStringLiteral("The conversation moves into the new folder.");
  return isGmail() ? QStringLiteral("Labels are made in your Gmail account, so they show up in Gmail too.")
                   : QStringLiteral("Folders are made on your mail server, so they show up in every app you use.");
}

QString FolderSheetModel::symbol() const {
  if (isRenaming()) return QStringLiteral("pencil");
  return isGmail() ? QStringLiteral("tag") : QStringLiteral("folder.badge.plus");
}

QString FolderSheetModel::placeholder() const {
  return isGmail() ? QStringLiteral("Receipts, Travel, Clients\u2026") : QStringLiteral("Projects, Receipts, Travel\u2026");
}

QString FolderSheetModel::confirmTitle() const {
  return isRenaming() ? QStringLiteral("Rename") : QStringLiteral("Create");
}

QString FolderSheetModel::trimmed(const QString& name) {
  qsizetype start = 0, end = name.size();
  // Other white space, such as a no-break space or a line break, counts as part of the name. For "
  // Tax \t Papers\t " start stops at 2 and end at 14, which leaves "Tax \t Papers"; in a blank
  // name the two meet and the result is empty.
  auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (start < end && blank(name[start])) ++start;
  while (end > start && blank(name[end - 1])) --end;
  return name.mid(start, end - start);
}

bool FolderSheetModel::canSave() const { return !trimmed(name_).isEmpty() && !isWorking_; }

bool FolderSheetModel::showsAccountPicker() const {
  return !isRenaming() && app_ && app_->accounts().size() >= 2;
}

QVariantList FolderSheetModel::accountOptions() const {
  QVariantList options;
  if (!app_) return options;
  for (const auto& account : app_->accounts()) options.append(accountPickerRow(account));
  return options;
}

QVariantList FolderSheetModel::parentOptions() const {
  // Id 0 equals the parentID_ of a sheet without a parent, so parentIndex() finds this entry at 0.
  QVariantList options{QVariantMap{{QStringLiteral("id"), qint64(0)}, {QStringLiteral("title"), QStringLiteral("Nothing (top level)")}}};
  if (!app_) return options;
  const std::string account = accountID_.toStdString();
  const auto* rename = sheet_ ? std::get_if<FolderSheet::Rename>(&sheet_->sheet) : nullptr;
  for (const auto& folder : app_->userFolders()) {
    if (folder.accountID != account || (rename && rename->folder.id == folder.id)) continue;
    options.append(QVariantMap{{QStringLiteral("id"), static_cast<qint64>(folder.id)},
                               {QStringLiteral("title"), QString::fromStdString(folder.displayPath())}});
  }
  return options;
}

namespace {

// The position of the first option whose "id" equals `id`, or -1. Account ids are compared as
// strings, folder ids as numbers, both inside the variant.
int indexOf(const QVariantList& options, const QVariant& id) {
  for (int i = 0; i < options.size(); ++i)
    if (options[i].toMap().value(QStringLiteral("id")) == id) return i;
  return -1;
}

}  // namespace

int FolderSheetModel::accountIndex() const { return indexOf(accountOptions(), accountID_); }

// A parent of another account is not among the options: the top level shows.
int FolderSheetModel::parentIndex() const { return std::max(0, indexOf(parentOptions(), parentID_)); }

QVariantList FolderSheetModel::swatches() const {
  QVariantList swatches{QVariantMap{{QStringLiteral("name"), QString()}, {QStringLiteral("title"), QStringLiteral("No colour")}}};
  for (FolderColor color : EnumCases<FolderColor>::all) {
    swatches.append(QVariantMap{{QStringLiteral("name"), QString::fromUtf8(rawValue(color).data())},
                                {QStringLiteral("title"), QString::fromStdString(quillmere::title(color))}});
  }
  return swatches;
}

// Looks the parent up among the model's current folders, so one that has disappeared since it was
// chosen gives none, just as 0 does.
std::optional<FolderRecord> FolderSheetModel::parentFolder() const {
  if (parentID_ == 0 || !app_) return std::nullopt;
  // A parent left selected from another account is not among the options:
  // the folder is then made at the top level.
  const std::string account = accountID_.toStdString();
  for (const auto& folder : app_->userFolders())
    if (folder.id == parentID_ && folder.accountID == account) return folder;
  return std::nullopt;
}

void FolderSheetModel::save() {
  const QString name = trimmed(name_);
  // Checks again what canSave() tells the button, as Return in the name field comes here directly,
  // and adds the account, model, request and operations that the rest relies on.
  if (name.isEmpty() || isWorking_ || accountID_.isEmpty() || !app_ || !sheet_ || !operations_) return;
  // This and saveTask_ are set before the operation starts, because the answer may come before the
  // call returns: a rename that keeps the name finishes inside save().
  isWorking_ = true;
  error_.clear();
  Q_EMIT changed();

  // Stands for this one save. As a child it goes when the sheet model goes, which cancels the
  // operation without further code.
  auto* task = new QObject(this);
  saveTask_ = task;
  QPointer<FolderSheetModel> self(this);
  const auto color = fromRawValue<FolderColor>(colorName_.toStdString());
  // Runs on the main thread, and only while the save is still wanted.
  auto done = [self, task](std::optional<std::string> error) {
    // finish() and cancel() delete the task, which clears saveTask_, so a late or second answer
    // stops here.
    if (!self || self->saveTask_ != task) return;
    self->finish(std::move(error));
  };

  if (const auto* rename = std::get_if<FolderSheet::Rename>(&sheet_->sheet)) {
    // Copied because the rename may be answered after sheet_ has been replaced.
    const FolderRecord folder = rename->folder;
    // The colour follows a rename that worked and is skipped after a failure. The folder is found
    // again by id, since the record captured here still has the old name. If it is no longer
    // listed, the colour is dropped and the save still counts as done.
    auto applyColour = [self, task, folder, color, done](std::optional<std::string> error) {
      if (!self || self->saveTask_ != task) return;
      if (!error && self->app_) {
        for (const auto& current : self->app_->userFolders()) {
          if (current.id == folder.id) {
            self->app_->setColor(color, current);
            break;
          }
        }
      }
      done(std::move(error));
    };
    // An unchanged name needs no rename: "Projects " is trimmed to "Projects", and just the colour
    // is set.
    if (name.toStdString() != folder.name()) {
      operations_->rename(folder, name.toStdString(), applyColour, task);
    } else {
      applyColour(std::nullopt);
    }
    return;
  }
  const auto& create = std::get<FolderSheet::Create>(sheet_->sheet);
  operations_->create(name.toStdString(), accountID_.toStdString(), parentFolder(), color, create.thenFile, done, task);
}

void FolderSheetModel::finish(std::optional<std::string> error) {
  // Clears saveTask_ as well, so that the next save can start with a task of its own. After a
  // failure the fields stay filled for that next try.
  delete saveTask_.data();
  isWorking_ = false;
  if (error) {
    error_ = QString::fromStdString(*error);
    Q_EMIT changed();
    return;
  }
  Q_EMIT changed();
  dismiss();
}

void FolderSheetModel::cancel() {
  // Without a running save the sheet simply closes.
  if (saveTask_) {
    // The model's operation sees its caller gone and stops there.
    delete saveTask_.data();
    isWorking_ = false;
    Q_EMIT changed();
  }
  dismiss();
}

void FolderSheetModel::dismiss() {
  // The request is cleared before the signal, so whoever handles dismissed() already finds the
  // model without one.
  if (app_) app_->setFolderSheet(std::nullopt);
  Q_EMIT dismissed();
}

AppModel* FolderSheetModel::app() const { return app_; }

}  // namespace quillmere
