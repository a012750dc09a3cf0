/*
 * Binds the replaceable folder operations to an application model: create, rename and remove
 * forward their arguments to its createFolder, renameFolder and deleteFolder.
 */
#include "models/sidebar/FolderOperations.h"

#include <QPointer>

#include "models/app/AppModel.h"

namespace quillmere {

FolderOperations FolderOperations::of(AppModel& app) {
  // Held as a guarded pointer and copied into the functions, so that a call after the model has
  // gone does nothing, and `done` is then not called either.
  QPointer<AppModel> model(&app);
  FolderOperations operations;
  operations.create = [model](const std::string& name, const std::string& accountID,
                              const std::optional<FolderRecord>& parent, std::optional<FolderColor> color,
                              const std::optional<ThreadSummary>& then, Done done, QObject* caller) {
    if (model) model->createFolder(name, accountID, parent, color, then, std::move(done), caller);
  };
  operations.rename = [model](const FolderRecord& folder, const std::string& name, Done done, QObject* caller) {
    if (model) model->renameFolder(folder, name, std::move(done), caller);
  };
  operations.remove = [model](const FolderRecord& folder) {
    if (model) model->deleteFolder(folder);
  };
  return operations;
}

}  // namespace quillmere
