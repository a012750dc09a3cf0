/*
 * Provides the process-wide updater and the texts it reports: version with build number, and the
 * check text.
 */
#include "models/Updater.h"

namespace quillmere {

namespace {
#ifdef QUILLMERE_VERSION
constexpr const char* kShortVersion = QUILLMERE_VERSION;
#else
// With neither macro defined, versionText() gives "1.0 (1)".
constexpr const char* kShortVersion = "1.0";
#endif
#ifdef QUILLMERE_BUILD_NUMBER
constexpr const char* kBuildNumber = QUILLMERE_BUILD_NUMBER;
#else
constexpr const char* kBuildNumber = "1";
#endif
}  // namespace

Updater& Updater::shared() {
  // Never deleted, so no destructor runs at exit.
  static Updater* updater = new Updater;  // lives for the process
  return *updater;
}

QString Updater::versionText() {
  return QString::fromUtf8(kShortVersion) + " (" + QString::fromUtf8(kBuildNumber) + ")";
}

QString Updater::checkForUpdates() const { return QString::fromUtf8(kCheckText); }

}  // namespace quillmere
