#pragma once

#include <set>
#include <string>

#include "store/sql/Connection.h"

namespace quillmere {

// The user's own addresses: every account's address and each non-empty line
// of its aliases, lower-cased. Runs inside the caller's read or write, so
// the set matches the rows that block sees.
std::set<std::string> ownAddresses(sql::Connection& c);

}  // namespace quillmere
