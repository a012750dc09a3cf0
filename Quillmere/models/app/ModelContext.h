#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/Date.h"
#include "text/Calendar.h"

namespace quillmere {

class Store;

// What the application model's parts use of the model, handed to them in
// place of the model itself: the database in use now (the model replaces
// it when demo mode or the first account starts, so it is asked for at
// each use), the engine's nudge, the settings file, the clock and the
// calendar. Main thread only; the functions call into the model, which
// outlives its parts.
struct ModelContext {
  std::function<std::shared_ptr<Store>()> store;  // never null
  // Wakes the account's session (every session without an id); nothing
  // without an engine.
  std::function<void(const std::optional<std::string>& accountID)> nudge;
  // Writes a setting; a settings file that cannot be written is logged.
  std::function<void(const char* key, const nlohmann::json& value)> writeSetting;
  Clock clock;
  std::function<Calendar()> calendar;
};

}  // namespace quillmere
