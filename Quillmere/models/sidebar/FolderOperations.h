#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>

#include "model/ThreadSummary.h"
#include "models/app/FolderColor.h"
#include "store/FolderRecord.h"

namespace quillmere {

class AppModel;

// The folder operations the folder sheet and the folders section ask of
// the application model, as replaceable functions so that tests can hold
// an operation open, fail it or watch its cancellation.
//
// create and rename finish by calling `done` on the main thread with
// nothing on success or the failure sentence for the sheet. Destroying
// `caller` before the server answered cancels the rest: `done` is then
// never called.
struct FolderOperations {
  using Done = std::function<void(std::optional<std::string> error)>;

  std::function<void(const std::string& name, const std::string& accountID, const std::optional<FolderRecord>& parent,
                     std::optional<FolderColor> color, const std::optional<ThreadSummary>& then, Done done,
                     QObject* caller)>
      create;
  std::function<void(const FolderRecord& folder, const std::string& name, Done done, QObject* caller)> rename;
  std::function<void(const FolderRecord& folder)> remove;

  // The operations of the application model, which must outlive them.
  static FolderOperations of(AppModel& app);
};

}  // namespace quillmere
