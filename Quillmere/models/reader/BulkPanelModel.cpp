/*
 * Backs the panel shown for a multiple selection. It stores only a pointer to the application
 * model: values are worked out from the model on each read, and three of its signals are passed on
 * as changed() so that bound views read again. Buttons go through the shared commands or
 * moveSelected. The QPointer turns null when the model is destroyed, which leaves an empty panel
 * whose actions do nothing.
 */
#include "models/reader/BulkPanelModel.h"

#include "models/app/AppModel.h"
#include "models/commands/Commands.h"

namespace quillmere {

BulkPanelModel::BulkPanelModel(QObject* parent) : QObject(parent) {}

void BulkPanelModel::setApp(AppModel* app) {
  if (app_ == app) return;
  // Without this, the former model would go on triggering changed() here.
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    for (auto signal : {&AppModel::threadsChanged, &AppModel::selectedIDsChanged, &AppModel::userFoldersChanged})
      connect(app_, signal, this, &BulkPanelModel::changed);
  }
  Q_EMIT appChanged();
  Q_EMIT changed();
}

std::vector<ThreadSummary> BulkPanelModel::selection() const {
  return app_ ? app_->selectedThreads() : std::vector<ThreadSummary>();
}

QString BulkPanelModel::countText() const { return QString::number(count()) + " conversations selected"; }

bool BulkPanelModel::anyUnread() const {
  for (const auto& thread : selection())
    if (thread.isUnread) return true;
  return false;
}

std::vector<FolderRecord> BulkPanelModel::folders() const {
  const auto threads = selection();
  // The check for an empty selection must precede front() below.
  if (!app_ || threads.empty()) return {};
  const std::string& account = threads.front().accountID;
  for (const auto& thread : threads)
    if (thread.accountID != account) return {};
  std::vector<FolderRecord> folders;
  for (const auto& folder : app_->userFolders())
    if (folder.accountID == account) folders.push_back(folder);
  return folders;
}

// The index is the position in folders(), which moveTo takes back.
QVariantList BulkPanelModel::folderItems() const {
  QVariantList items;
  int index = 0;
  for (const auto& folder : folders())
    items.append(QVariantMap{{QStringLiteral("index"), index++},
                             {QStringLiteral("title"), QString::fromStdString(folder.displayPath())}});
  return items;
}

void BulkPanelModel::archive() {
  if (app_) Commands::runOnSelection(*app_, CommandID::archive);
}

void BulkPanelModel::moveToTrash() {
  if (app_) Commands::runOnSelection(*app_, CommandID::trash);
}

void BulkPanelModel::toggleRead() {
  if (app_) Commands::runOnSelection(*app_, CommandID::toggleUnread);
}

void BulkPanelModel::star() {
  if (app_) Commands::runOnSelection(*app_, CommandID::toggleStar);
}

void BulkPanelModel::moveTo(int index) {
  const auto targets = folders();
  // The list is built afresh, so an index from a menu drawn earlier may no longer fit.
  if (!app_ || index < 0 || index >= static_cast<int>(targets.size())) return;
  app_->moveSelected(targets[static_cast<size_t>(index)]);
}

AppModel* BulkPanelModel::app() const { return app_; }

}  // namespace quillmere
