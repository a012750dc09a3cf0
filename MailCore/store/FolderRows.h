#pragma once

#include <string>
#include <string_view>

#include "store/FolderRecord.h"
#include "store/sql/Row.h"

namespace quillmere {

// A folder row read with the columns id, accountId, path, role, uidValidity
// in this order; a role text that is no FolderRole raw value reads as other.
FolderRecord folderFromRow(const sql::Row& row);

// A LIKE pattern (for "LIKE ? ESCAPE '\'") matching every text that starts
// with prefix: "\", "%" and "_" in it match only themselves.
std::string likePrefixPattern(std::string_view prefix);

}  // namespace quillmere
