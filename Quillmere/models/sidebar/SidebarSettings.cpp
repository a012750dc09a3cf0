#include "models/sidebar/SidebarSettings.h"

#include "models/app/Preferences.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace quillmere::SidebarSettings {

namespace {

bool read(std::string_view key, bool fallback) {
  return Preferences::storedBoolean(Settings::standard(), key).value_or(fallback);
}

void write(std::string_view key, bool value) {
  try {
    Settings::standard().set(key, value);
  } catch (const std::exception& error) {
    static const Log log("org.quillmere.Quillmere", "sidebar");
    log.error("Couldn't store %s: %s", std::string(key).c_str(), error.what());
  }
}

}  // namespace

bool moreExpanded() { return read("sidebarMoreExpanded", false); }
void setMoreExpanded(bool expanded) { write("sidebarMoreExpanded", expanded); }
bool accountsExpanded() { return read("sidebarAccountsExpanded", true); }
void setAccountsExpanded(bool expanded) { write("sidebarAccountsExpanded", expanded); }
bool foldersExpanded() { return read("sidebarFoldersExpanded", true); }
void setFoldersExpanded(bool expanded) { write("sidebarFoldersExpanded", expanded); }

}  // namespace quillmere::SidebarSettings
