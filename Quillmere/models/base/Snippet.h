#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/Address.h"
#include "model/Date.h"
#include "model/UUID.h"
#include "text/Calendar.h"

namespace quillmere {

class Settings;

// A reusable text for the composer, with placeholders for the recipient's
// and the user's names and today's date. A plain value.
struct Snippet {
  UUID id;
  std::string name;
  std::string text;

  bool operator==(const Snippet&) const = default;

  // The text with "{first_name}", "{name}" (both "there" when empty),
  // "{my_name}", "{my_first_name}" and "{date}" (today in the locale's long
  // date style) replaced, in that order, each over the previous result.
  std::string filled(const std::optional<Address>& recipient, const std::string& senderName, Date today,
                     const Calendar& calendar) const;

  // "Thanks" and "Follow up", with new ids every time.
  static std::vector<Snippet> builtIns();
  // The list stored under "snippets" (a JSON array), empty or not; the
  // built-ins when it is missing or any entry lacks a key. Writes nothing.
  static std::vector<Snippet> loadAll(const Settings& settings);
  // Stores the whole list under "snippets" through the background
  // SettingsWriter; a write that fails is logged.
  static void saveAll(const Settings& settings, const std::vector<Snippet>& snippets);
};

// JSON form: "id", "name", "text", all required; other keys ignored.
void to_json(nlohmann::json& json, const Snippet& snippet);
void from_json(const nlohmann::json& json, Snippet& snippet);

}  // namespace quillmere
