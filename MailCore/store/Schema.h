#pragma once

#include "store/sql/Migrator.h"

namespace quillmere {

// The mail database's named migrations, in the order they run ("v2-automated"
// comes fifth: identifiers are never sorted).
sql::Migrator mailDatabaseMigrator();

}  // namespace quillmere
