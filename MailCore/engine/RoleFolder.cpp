#include "engine/RoleFolder.h"

#include <algorithm>

#include "store/Store.h"

namespace quillmere {

namespace {

// Where a folder made by name belongs: below INBOX on a server that keeps
// every folder there ("INBOX." with "." as Courier and Cyrus do, which
// refuse a name outside it), else at the top.
std::string placed(const std::vector<FolderRecord>& folders, const std::string& name) {
  std::optional<std::string> below;
  for (const auto& folder : folders) {
    if (folder.role == FolderRole::inbox || folder.path == "INBOX") continue;
    std::string prefix = "INBOX" + folder.delimiter;
    if (folder.delimiter.empty() || folder.path.rfind(prefix, 0) != 0) return name;
    below = prefix;
  }
  return below ? *below + name : name;
}

}  // namespace

std::optional<FolderRecord> folderWithRole(Store& store, const std::string& accountID, FolderRole role,
                                           const std::string& path) {
  auto hasRole = [role](const FolderRecord& folder) { return folder.role == role; };
  auto folders = store.folders(accountID);
  auto found = std::find_if(folders.begin(), folders.end(), hasRole);
  if (found == folders.end()) {
    folders = store.saveFolders(accountID, {{placed(folders, path), role}});
    found = std::find_if(folders.begin(), folders.end(), hasRole);
    if (found == folders.end()) return std::nullopt;
  }
  return *found;
}

}  // namespace quillmere
