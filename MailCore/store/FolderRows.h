#pragma once

#include <string>
#include <string_view>

#include "store/FolderRecord.h"
#include "store/sql/Row.h"

namespace quillmere {

// The columns folderFromRow reads, in its order.
inline constexpr const char* kFolderColumns = "id, accountId, path, role, uidValidity, delimiter";

// A folder row read with kFolderColumns; a role text that is no FolderRole
// raw value reads as other, a NULL delimiter as unknown (empty).
FolderRecord folderFromRow(const sql::Row& row);

// A LIKE pattern (for "LIKE ? ESCAPE '\'") matching every text that starts
// with prefix: "\", "%" and "_" in it match only themselves.
std::string likePrefixPattern(std::string_view prefix);

}  // namespace quillmere
