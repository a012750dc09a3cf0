/*
 * Looks a role up among an account's stored folders and, on a miss, saves one row under that role
 * and looks again.
 */
#include "engine/RoleFolder.h"

#include <algorithm>

#include "store/Store.h"

namespace quillmere {

std::optional<FolderRecord> folderWithRole(Store& store, const std::string& accountID, FolderRole role,
                                           const std::string& path) {
  auto hasRole = [role](const FolderRecord& folder) { return folder.role == role; };
  auto folders = store.folders(accountID);
  auto found = std::find_if(folders.begin(), folders.end(), hasRole);
  if (found == folders.end()) {
    // The saved list replaces `folders`, which makes the old iterator useless, so the search has
    // to run afresh.
    folders = store.saveFolders(accountID, {{path, role}});
    found = std::find_if(folders.begin(), folders.end(), hasRole);
    if (found == folders.end()) return std::nullopt;
  }
  return *found;
}

}  // namespace quillmere
