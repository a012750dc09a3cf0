/*
 * Turns the application model's accounts and user folders into the rows of the sidebar's folders
 * section, and its menu commands into calls on that model. The connected signals all end in
 * refresh(), which rebuilds the wording and the rows and compares them with the last ones before
 * it signals. Commands arrive with a folder id that is looked up afresh in the current folder
 * list. Deletion takes two steps that share deleting_: requestDelete() fills it, then
 * confirmDelete() or cancelDelete() empties it.
 */
#include "models/sidebar/FoldersSectionModel.h"

#include <algorithm>
#include <map>

#include "models/app/AppModel.h"
#include "models/sidebar/FolderOperations.h"
#include "models/sidebar/SidebarSettings.h"

namespace quillmere {

// setApp() does not run here, so refresh() is called directly to set the wording and read the
// stored disclosure.
FoldersSectionModel::FoldersSectionModel(QObject* parent) : QObject(parent) { refresh(); }

FoldersSectionModel::FoldersSectionModel(AppModel* app, QObject* parent) : QObject(parent) { setApp(app); }

void FoldersSectionModel::setApp(AppModel* app) {
  if (app_ == app) return;
  // Without this the former model would go on calling refresh(), and choosing it again later would
  // connect it twice.
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    for (auto signal : {&AppModel::userFoldersChanged, &AppModel::accountsChanged, &AppModel::folderChanged,
                        &AppModel::folderColorsChanged})
      connect(app_, signal, this, &FoldersSectionModel::refresh);
  }
  Q_EMIT appChanged();
  refresh();
}

QVariantList FoldersSectionModel::colorChoices() const {
  QVariantList choices;
  for (FolderColor color : EnumCases<FolderColor>::all) {
    choices.append(QVariantMap{{QStringLiteral("name"), QString::fromUtf8(rawValue(color).data())},
                               {QStringLiteral("title"), QString::fromStdString(quillmere::title(color))}});
  }
  return choices;
}

// Without an application model the condition is false, so the answer is "folder".
QString FoldersSectionModel::kind(const FolderRecord& folder) const {
  return app_ && app_->usesLabels(folder.accountID) ? QStringLiteral("label") : QStringLiteral("folder");
}

void FoldersSectionModel::refresh() {
  const bool labels = app_ && app_->usesLabels(std::nullopt);
  QString title = labels ? QStringLiteral("Labels") : QStringLiteral("Folders");
  QString plusLabel = labels ? QStringLiteral("New label") : QStringLiteral("New folder");
  const bool expanded = SidebarSettings::foldersExpanded();
  // The wording is signalled before the rows are rebuilt, so a slot that reads groups() on
  // changed() still gets the earlier groups.
  if (title != title_ || plusLabel != plusLabel_ || expanded != expanded_) {
    title_ = std::move(title);
    plusLabel_ = std::move(plusLabel);
    expanded_ = expanded;
    Q_EMIT changed();
  }

  std::vector<FolderRow> all;
  if (app_) {
    // The folders arrive ordered by account; the groups follow the order
    // of the accounts, and an account without folders gets none.
    std::map<std::string, std::vector<const FolderRecord*>> byAccount;
    for (const auto& folder : app_->userFolders()) byAccount[folder.accountID].push_back(&folder);
    // Counts accounts, not groups: a lone group still gets its caption when a second account has
    // no folders.
    const bool captions = app_->accounts().size() >= 2;
    const auto& selected = app_->folder();
    // An upper bound of one row per folder and one caption per account: 6 folders in 3 accounts
    // reserve 9, though an account without folders leaves its place unused.
    all.reserve(app_->userFolders().size() + app_->accounts().size());
    // A folder whose account is not in this list is never looked up and gets no row.
    for (const auto& account : app_->accounts()) {
      auto found = byAccount.find(account.id);
      if (found == byAccount.end()) continue;
      if (captions) all.push_back({.accountID = account.id, .caption = QString::fromStdString(account.name)});
      const bool isLabel = app_->usesLabels(account.id);
      for (const FolderRecord* folder : found->second) {
        all.push_back({.accountID = account.id, .folder = *folder, .isLabel = isLabel,
                       .isSelected = selected && selected->id == folder->id, .color = app_->color(*folder)});
      }
    }
  }
  // Folding empties only the list model; all_ keeps every row, so groups() stays the same.
  const bool rowsChanged = rows_->show(expanded_ ? all : std::vector<FolderRow>());
  if (all != all_ || rowsChanged) {
    all_ = std::move(all);
    Q_EMIT groupsChanged();
  }
}

QVariantList FoldersSectionModel::groups() const {
  QVariantList groups;
  QVariantMap group;
  QVariantList folders;
  // Finishes the group being built; it does nothing before the first row or when there are no rows
  // at all.
  auto close = [&] {
    if (group.isEmpty()) return;
    group.insert(QStringLiteral("folders"), folders);
    groups.append(group);
    group.clear();
    folders.clear();
  };
  for (const auto& row : all_) {
    const QString accountID = QString::fromStdString(row.accountID);
    // A change of account starts a new group, which relies on refresh() placing an account's rows
    // side by side. The rows caption Mail, Projects, caption Second, Travel give two groups of one
    // folder each.
    if (group.value(QStringLiteral("accountID")) != accountID) {
      close();
      group = {{QStringLiteral("accountID"), accountID}, {QStringLiteral("caption"), QString()}};
    }
    if (row.isCaption()) {
      group.insert(QStringLiteral("caption"), row.caption);
    } else {
      folders.append(FolderRowsModel::record(row));
    }
  }
  // No further row follows to close the last group.
  close();
  return groups;
}

QVariantList FoldersSectionModel::rows() const {
  QVariantList rows;
  for (const auto& row : rows_->rows()) rows.append(FolderRowsModel::record(row));
  return rows;
}

// Returns a copy, and finds nothing without an application model. Callers that got a folder may
// therefore use app_ without checking it.
std::optional<FolderRecord> FoldersSectionModel::folderWithID(qint64 id) const {
  if (!app_) return std::nullopt;
  const auto& folders = app_->userFolders();
  auto found = std::find_if(folders.begin(), folders.end(), [&](const FolderRecord& folder) { return folder.id == id; });
  if (found == folders.end()) return std::nullopt;
  return *found;
}

void FoldersSectionModel::toggleExpanded() {
  // Flips the stored value rather than expanded_, which is stale if another section model has
  // changed the setting since the last refresh().
  SidebarSettings::setFoldersExpanded(!SidebarSettings::foldersExpanded());
  refresh();
}

void FoldersSectionModel::newFolder() {
  if (!app_) return;
  app_->setFolderSheet(FolderSheet{FolderSheet::Create{app_->accountFilter(), std::nullopt, std::nullopt}});
}

void FoldersSectionModel::showFolder(qint64 folderID) {
  if (auto folder = folderWithID(folderID)) app_->showFolder(*folder);
}

void FoldersSectionModel::newFolderInside(qint64 folderID) {
  if (auto folder = folderWithID(folderID))
    app_->setFolderSheet(FolderSheet{FolderSheet::Create{folder->accountID, *folder, std::nullopt}});
}

void FoldersSectionModel::rename(qint64 folderID) {
  if (auto folder = folderWithID(folderID)) app_->setFolderSheet(FolderSheet{FolderSheet::Rename{*folder}});
}

void FoldersSectionModel::setColor(qint64 folderID, const QString& colorName) {
  auto folder = folderWithID(folderID);
  if (!folder) return;
  app_->setColor(fromRawValue<FolderColor>(colorName.toStdString()), *folder);
}

void FoldersSectionModel::requestDelete(qint64 folderID) {
  auto folder = folderWithID(folderID);
  if (!folder) return;
  // An unknown id has returned above and leaves an earlier request standing, while a known one
  // replaces it. The copy is not touched by refresh(), so the question keeps its wording when the
  // folders reload.
  deleting_ = std::move(folder);
  Q_EMIT deletingChanged();
}

void FoldersSectionModel::confirmDelete() {
  if (!deleting_) return;
  // Copied first, because cancelDelete() destroys the stored record and signals before the removal
  // starts.
  FolderRecord folder = *deleting_;
  cancelDelete();
  if (app_) FolderOperations::of(*app_).remove(folder);
}

void FoldersSectionModel::cancelDelete() {
  if (!deleting_) return;
  deleting_.reset();
  Q_EMIT deletingChanged();
}

QString FoldersSectionModel::deleteTitle() const {
  if (!deleting_) return {};
  return QStringLiteral("Delete ") + quoted(deleting_->name()) + QStringLiteral("?");
}

QString FoldersSectionModel::deleteActionTitle() const {
  if (!deleting_) return {};
  return QStringLiteral("Delete ") + capitalized(kind(*deleting_));
}

QString FoldersSectionModel::deleteMessage() const {
  if (!deleting_) return {};
  if (kind(*deleting_) == QLatin1String("label"))
    return QStringLiteral("The label is removed from Gmail. Your mail stays in All Mail and keeps its other labels.");
  return QStringLiteral(
      "The folder and the mail in it are deleted from your mail server. Move anything you want to keep first.");
}

AppModel* FoldersSectionModel::app() const { return app_; }

}  // namespace quillmere
