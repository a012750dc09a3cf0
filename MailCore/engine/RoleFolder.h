#pragma once
#include <optional>
#include <string>

#include "model/FolderRole.h"
#include "store/FolderRecord.h"

namespace quillmere {

class Store;

// The account's first folder with the role; where it has none, `path` is
// recorded with the role (taking the role over when a folder of that path
// exists) and that row is returned. Absent only when the row still lacks the
// role afterwards. Throws the store's error.
std::optional<FolderRecord> folderWithRole(Store& store, const std::string& accountID, FolderRole role,
                                           const std::string& path);

}  // namespace quillmere
