#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "model/RawValue.h"

namespace quillmere {

class Settings;

// Readers of the settings that code outside the settings window needs. Each
// reads the settings file afresh (nothing is cached) and never fails: a
// missing or mistyped Boolean reads as its default (true but for
// notifyPeopleOnly), an unknown text as the first case of its enumeration.
// Any thread; callers are on the main thread.
namespace Preferences {

// Stored under "listDensity".
enum class Density { comfortable, compact };
// Stored under "appearance": follow the desktop, or force light or dark.
enum class Appearance { system, light, dark };
// Stored under "markReadMode": when an opened conversation is marked read.
enum class MarkReadMode { immediately, afterDelay, manually };

// The stored texts.
constexpr std::string_view rawValue(Density density) {
  return density == Density::compact ? "compact" : "comfortable";
}
constexpr std::string_view rawValue(Appearance appearance) {
  switch (appearance) {
    case Appearance::system: return "system";
    case Appearance::light: return "light";
    case Appearance::dark: return "dark";
  }
  return "system";
}
constexpr std::string_view rawValue(MarkReadMode mode) {
  switch (mode) {
    case MarkReadMode::immediately: return "immediately";
    case MarkReadMode::afterDelay: return "afterDelay";
    case MarkReadMode::manually: return "manually";
  }
  return "immediately";
}

// Whether copying a sign-in code also archives the mail it came in.
bool archiveUsedCodes();
// The forced appearance.
Appearance appearance();
// Whether the launcher icon shows the unread count.
bool showDockBadge();
// Whether new-mail notifications are posted.
bool notificationsEnabled();
// Whether sender pictures may be looked up on the network.
bool lookUpSenderPictures();
// Whether the tray item shows ("showMenuBarItem").
bool showMenuBarItem();
// Whether mail from automated senders is left out of notifications
// ("notifyPeopleOnly"; the one Boolean here that is off when absent).
bool notifyPeopleOnly();
// The account id new messages are sent from; "" for the account being
// viewed ("defaultSendAccount"; any stored value that is not a text reads as "").
std::string defaultSendAccount();
Density density();
MarkReadMode markReadMode();

// A stored Boolean as the settings store keeps them: JSON true and false,
// and any number (non-zero is true); a text or anything else is absent.
std::optional<bool> booleanValue(const nlohmann::json& stored);
std::optional<bool> storedBoolean(const Settings& settings, std::string_view key);

// Adds or removes the autostart entry of the desktop session. Absent on
// success; on failure the text to show beside the switch. Main thread.
std::optional<std::string> setLaunchAtLogin(bool enabled);
// Whether the autostart entry is in place (what the switch shows).
bool launchesAtLogin();

}  // namespace Preferences

template <>
struct EnumCases<Preferences::Density> {
  static constexpr std::array all = {Preferences::Density::comfortable, Preferences::Density::compact};
};
template <>
struct EnumCases<Preferences::Appearance> {
  static constexpr std::array all = {Preferences::Appearance::system, Preferences::Appearance::light,
                                     Preferences::Appearance::dark};
};
template <>
struct EnumCases<Preferences::MarkReadMode> {
  static constexpr std::array all = {Preferences::MarkReadMode::immediately, Preferences::MarkReadMode::afterDelay,
                                     Preferences::MarkReadMode::manually};
};

}  // namespace quillmere
