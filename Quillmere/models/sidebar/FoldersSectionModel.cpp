#include "models/sidebar/FoldersSectionModel.h"

#include <algorithm>
#include <map>

#include "models/app/AppModel.h"
#include "models/sidebar/FolderOperations.h"
#include "models/sidebar/SidebarSettings.h"

namespace quillmere {

QString quoted(const std::string& name) {
  return QChar(0x201C) + QString::fromStdString(name) + QChar(0x201D);
}

QString capitalized(const QString& word) { return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1); }

FoldersSectionModel::FoldersSectionModel(QObject* parent) : QObject(parent) { refresh(); }

FoldersSectionModel::FoldersSectionModel(AppModel* app, QObject* parent) : QObject(parent) { setApp(app); }

void FoldersSectionModel::setApp(AppModel* app) {
  if (app_ == app) return;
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

QString FoldersSectionModel::kind(const FolderRecord& folder) const {
  return app_ && app_->usesLabels(folder.accountID) ? QStringLiteral("label") : QStringLiteral("folder");
}

double FoldersSectionModel::indent(const FolderRecord& folder) {
  return std::clamp(folder.depth(), 0, kMaxIndentLevels) * kIndentStep;
}

QVariantMap FoldersSectionModel::folderRow(const FolderRecord& folder) const {
  const bool isLabel = kind(folder) == QLatin1String("label");
  const bool selected = app_->folder() && app_->folder()->id == folder.id;
  const auto color = app_->color(folder);
  const QString kindTitle = capitalized(kind(folder));
  const std::string name = folder.name();
  QString symbol = isLabel ? QStringLiteral("tag") : QStringLiteral("folder");
  if (selected) symbol += QStringLiteral(".fill");
  return {
      {QStringLiteral("id"), static_cast<qint64>(folder.id)},
      {QStringLiteral("name"), QString::fromStdString(name)},
      {QStringLiteral("displayPath"), QString::fromStdString(folder.displayPath())},
      {QStringLiteral("indent"), indent(folder)},
      {QStringLiteral("isLabel"), isLabel},
      {QStringLiteral("symbol"), symbol},
      {QStringLiteral("colorName"), color ? QString::fromUtf8(rawValue(*color).data()) : QString()},
      {QStringLiteral("defaultColorName"), isLabel ? QStringLiteral("gray") : QStringLiteral("blue")},
      {QStringLiteral("isSelected"), selected},
      {QStringLiteral("newInsideTitle"), QStringLiteral("New ") + kindTitle + QStringLiteral(" Inside ") + quoted(name) +
                                             QStringLiteral("\u2026")},
      {QStringLiteral("deleteTitle"), QStringLiteral("Delete ") + kindTitle + QStringLiteral("\u2026")},
  };
}

void FoldersSectionModel::refresh() {
  const bool labels = app_ && app_->usesLabels(std::nullopt);
  QString title = labels ? QStringLiteral("Labels") : QStringLiteral("Folders");
  QString plusLabel = labels ? QStringLiteral("New label") : QStringLiteral("New folder");
  const bool expanded = SidebarSettings::foldersExpanded();
  if (title != title_ || plusLabel != plusLabel_ || expanded != expanded_) {
    title_ = std::move(title);
    plusLabel_ = std::move(plusLabel);
    expanded_ = expanded;
    Q_EMIT changed();
  }

  QVariantList groups;
  if (app_) {
    // The folders arrive ordered by account; the groups follow the order
    // of the accounts, and an account without folders gets none.
    std::map<std::string, QVariantList> byAccount;
    for (const auto& folder : app_->userFolders()) byAccount[folder.accountID].append(folderRow(folder));
    const bool captions = app_->accounts().size() >= 2;
    for (const auto& account : app_->accounts()) {
      auto found = byAccount.find(account.id);
      if (found == byAccount.end()) continue;
      groups.append(QVariantMap{{QStringLiteral("accountID"), QString::fromStdString(account.id)},
                                {QStringLiteral("caption"), captions ? QString::fromStdString(account.name) : QString()},
                                {QStringLiteral("folders"), found->second}});
    }
  }
  const bool rowsChanged = rows_->setRecords(expanded_ ? flatRows(groups) : QVariantList());
  if (groups != groups_ || rowsChanged) {
    groups_ = std::move(groups);
    Q_EMIT groupsChanged();
  }
}

QVariantList FoldersSectionModel::flatRows(const QVariantList& groups) {
  QVariantList rows;
  for (const auto& value : groups) {
    const QVariantMap group = value.toMap();
    const QString caption = group.value(QStringLiteral("caption")).toString();
    if (!caption.isEmpty()) {
      rows.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("caption:") + group.value(QStringLiteral("accountID")).toString()},
                              {QStringLiteral("kind"), QStringLiteral("caption")},
                              {QStringLiteral("caption"), caption}});
    }
    for (const auto& folder : group.value(QStringLiteral("folders")).toList()) {
      QVariantMap row = folder.toMap();
      row.insert(QStringLiteral("key"), QStringLiteral("folder:") + row.value(QStringLiteral("id")).toString());
      row.insert(QStringLiteral("kind"), QStringLiteral("folder"));
      rows.append(row);
    }
  }
  return rows;
}

std::optional<FolderRecord> FoldersSectionModel::folderWithID(qint64 id) const {
  if (!app_) return std::nullopt;
  const auto& folders = app_->userFolders();
  auto found = std::find_if(folders.begin(), folders.end(), [&](const FolderRecord& folder) { return folder.id == id; });
  if (found == folders.end()) return std::nullopt;
  return *found;
}

void FoldersSectionModel::toggleExpanded() {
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
  deleting_ = std::move(folder);
  Q_EMIT deletingChanged();
}

void FoldersSectionModel::confirmDelete() {
  if (!deleting_) return;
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
