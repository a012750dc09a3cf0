/*
 * Reads each preference from the settings store at every call, so a changed setting counts from
 * the next use, and replaces missing or unusable values with a default. Starting at login is the
 * exception: Autostart is asked and told directly.
 */
#include "models/app/Preferences.h"

#include <QCoreApplication>

#include "desktop/Autostart.h"
#include "platform/Settings.h"

namespace quillmere::Preferences {

namespace {

bool booleanSetting(std::string_view key, bool fallback = true) {
  return storedBoolean(Settings::standard(), key).value_or(fallback);
}

// The case whose text is stored under key, matched exactly; the first case
// for anything else.
template <RawValueEnum E>
E enumSetting(std::string_view key) {
  // The order of an enum's cases matters: moving another one to the front changes the default.
  return fromRawValue<E>(Settings::standard().string(key, "")).value_or(allCases<E>().front());
}

}  // namespace

bool archiveUsedCodes() { return booleanSetting("archiveUsedCodes"); }
bool showDockBadge() { return booleanSetting("showDockBadge"); }
bool notificationsEnabled() { return booleanSetting("notificationsEnabled"); }
bool lookUpSenderPictures() { return booleanSetting("lookUpSenderPictures"); }
bool showMenuBarItem() { return booleanSetting("showMenuBarItem"); }
// Off until chosen, unlike the other switches here.
bool notifyPeopleOnly() { return booleanSetting("notifyPeopleOnly", false); }
std::string defaultSendAccount() { return Settings::standard().string("defaultSendAccount", ""); }
Appearance appearance() { return enumSetting<Appearance>("appearance"); }
Density density() { return enumSetting<Density>("listDensity"); }
MarkReadMode markReadMode() { return enumSetting<MarkReadMode>("markReadMode"); }

std::optional<bool> booleanValue(const nlohmann::json& stored) {
  if (stored.is_boolean()) return stored.get<bool>();
  // Numbers count as switches too: 0 is off, 1 or 0.5 is on. A string, even "true", gives nullopt,
  // and booleanSetting then uses its fallback.
  if (stored.is_number()) return stored.get<double>() != 0;
  return std::nullopt;
}

std::optional<bool> storedBoolean(const Settings& settings, std::string_view key) {
  return booleanValue(settings.value(key));
}


// Returns nullopt on success, otherwise a message to show. Exceptions other than
// Autostart::Failure reach the caller.
std::optional<std::string> setLaunchAtLogin(bool enabled) {
  try {
    Autostart::setEnabled(enabled, QCoreApplication::applicationFilePath().toStdString());
    return std::nullopt;
  } catch (const Autostart::Failure& failure) {
    return std::string("This computer didn't allow this (") + failure.what() +
           "). You can add Quillmere to the startup applications in your desktop's settings.";
  }
}

bool launchesAtLogin() { return Autostart::isEnabled(); }

}  // namespace quillmere::Preferences
