/*
 * Keeps the sidebar's three disclosure flags under their keys: reads come from the standard
 * settings with a default for each flag, while writes go through the shared settings writer, whose
 * failures are only logged, so a setter's caller learns nothing of them.
 */
#include "models/sidebar/SidebarSettings.h"

#include "models/app/Preferences.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/SettingsWriter.h"

namespace quillmere::SidebarSettings {

namespace {

bool read(std::string_view key, bool fallback) {
  return Preferences::storedBoolean(Settings::standard(), key).value_or(fallback);
}

void write(std::string_view key, bool value) {
  // The callback captures nothing: the key and message it logs are its own arguments, so it never
  // refers back to the caller's string_view.
  SettingsWriter::shared().set(Settings::standard().file(), std::string(key), value,
                               [](const std::string& key, const std::string& message) {
                                 static const Log log("org.quillmere.Quillmere", "sidebar");
                                 log.error("Couldn't store %s: %s", key.c_str(), message.c_str());
                               });
}

}  // namespace

bool moreExpanded() { return read("sidebarMoreExpanded", false); }
void setMoreExpanded(bool expanded) { write("sidebarMoreExpanded", expanded); }
bool accountsExpanded() { return read("sidebarAccountsExpanded", true); }
void setAccountsExpanded(bool expanded) { write("sidebarAccountsExpanded", expanded); }
bool foldersExpanded() { return read("sidebarFoldersExpanded", true); }
void setFoldersExpanded(bool expanded) { write("sidebarFoldersExpanded", expanded); }

}  // namespace quillmere::SidebarSettings
