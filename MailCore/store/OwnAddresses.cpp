/*
 * Reads the account table once and splits each row's aliases at newlines, gathering everything in
 * one set, so an address listed twice appears once.
 */
#include "store/OwnAddresses.h"

#include "text/Unicode.h"

namespace quillmere {

std::set<std::string> ownAddresses(sql::Connection& c) {
  std::set<std::string> own;
  c.each("SELECT address, aliases FROM account", [&](const sql::Row& row) {
    own.insert(Unicode::lowercased(row.text(0)));
    auto aliases = row.optionalText(1).value_or("");
    size_t start = 0;
    while (start <= aliases.size()) {
      size_t end = aliases.find('\n', start);
      if (end == std::string::npos) end = aliases.size();
      // Empty lines add nothing: "a\n\nb" gives a and b.
      if (end > start) own.insert(Unicode::lowercased(std::string_view(aliases).substr(start, end - start)));
      start = end + 1;
    }
  });
  return own;
}

}  // namespace quillmere
