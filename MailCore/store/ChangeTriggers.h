#pragma once

#include <sqlite3.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "store/sql/Database.h"

namespace quillmere {

// Runs `triggers` (temporary triggers: the file's schema does not change) on
// the writer connection, with `name` an SQL function of the given argument
// counts that passes its arguments to `report(*owner, count, values)`, inside
// the write that fires it (store-internal). The connection keeps the owner
// alive until it closes.
template <class Owner>
void attachChangeTriggers(sql::Database& database, const char* name, std::initializer_list<int> argumentCounts,
                          const char* triggers, const std::shared_ptr<Owner>& owner,
                          void (*report)(Owner&, int count, sqlite3_value** values)) {
  struct Reporter {
    std::shared_ptr<Owner> owner;
    void (*report)(Owner&, int, sqlite3_value**);
  };
  database.write([&](sql::Connection& c) {
    auto* reporter = new Reporter{owner, report};
    auto call = [](sqlite3_context* context, int count, sqlite3_value** values) {
      auto* self = static_cast<Reporter*>(sqlite3_user_data(context));
      self->report(*self->owner, count, values);
    };
    void (*release)(void*) = [](void* data) { delete static_cast<Reporter*>(data); };
    bool first = true;
    for (int arguments : argumentCounts) {
      // The first registration owns the reporter; the others share it.
      c.check(sqlite3_create_function_v2(c.handle(), name, arguments, SQLITE_UTF8, reporter, call, nullptr, nullptr,
                                         first ? release : nullptr));
      first = false;
    }
    c.execute(triggers);
  });
}

// A text argument of such a function; empty for NULL.
inline std::string textArgument(sqlite3_value* value) {
  const auto* text = sqlite3_value_text(value);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value))) : std::string();
}

}  // namespace quillmere
