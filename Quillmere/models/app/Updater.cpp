#include "models/app/Updater.h"

#include "models/app/Preferences.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/SettingsWriter.h"

namespace quillmere {

namespace {
#ifdef QUILLMERE_VERSION
constexpr const char* kShortVersion = QUILLMERE_VERSION;
#else
constexpr const char* kShortVersion = "1.0";
#endif
#ifdef QUILLMERE_BUILD_NUMBER
constexpr const char* kBuildNumber = QUILLMERE_BUILD_NUMBER;
#else
constexpr const char* kBuildNumber = "1";
#endif
}  // namespace

Updater& Updater::shared() {
  static Updater* updater = new Updater;  // lives for the process
  return *updater;
}

QString Updater::versionText() {
  return QString::fromUtf8(kShortVersion) + " (" + QString::fromUtf8(kBuildNumber) + ")";
}

QString Updater::checkForUpdates() const { return QString::fromUtf8(kCheckText); }

void Updater::checkForUpdatesByUser() { Q_EMIT userCheckAnswered(checkForUpdates()); }

namespace {

void store(const char* key, bool on) {
  SettingsWriter::shared().set(Settings::standard().file(), key, on,
                               [](const std::string& key, const std::string& message) {
                                 static const Log log(kApplicationID, "updates");
                                 log.error("Couldn't store %s: %s", key.c_str(), message.c_str());
                               });
}

}  // namespace

bool Updater::automaticallyChecksForUpdates() {
  return Preferences::storedBoolean(Settings::standard(), kAutomaticChecksKey).value_or(true);
}

void Updater::setAutomaticallyChecksForUpdates(bool on) { store(kAutomaticChecksKey, on); }

bool Updater::automaticallyDownloadsUpdates() {
  return Preferences::storedBoolean(Settings::standard(), kAutomaticDownloadsKey).value_or(false);
}

void Updater::setAutomaticallyDownloadsUpdates(bool on) { store(kAutomaticDownloadsKey, on); }

}  // namespace quillmere
