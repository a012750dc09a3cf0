#pragma once

#include <QObject>
#include <QString>

namespace quillmere {

// The software-update hook. Quillmere is installed and updated by the
// system's package manager, so there is no updater of its own: checking
// only says where updates come from. Main thread only.
class Updater : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString versionText READ versionText CONSTANT)

 public:
  // The one instance, made on first use.
  static Updater& shared();

  // The short version and the build number in parentheses, "0.1 (1)": the
  // project's version, and 1 while the build carries no number.
  static QString versionText();

  // What "Check for Updates…" shows.
  Q_INVOKABLE QString checkForUpdates() const;
  // A check the user asked for outside the menu: its answer arrives as
  // userCheckAnswered, for the application to show.
  Q_INVOKABLE void checkForUpdatesByUser();

  // The update settings, kept in the settings file for when updates come
  // from Quillmere itself: whether it looks for updates on its own (on when
  // never set) and whether it installs them without asking (off when never set).
  static bool automaticallyChecksForUpdates();
  static void setAutomaticallyChecksForUpdates(bool on);
  static bool automaticallyDownloadsUpdates();
  static void setAutomaticallyDownloadsUpdates(bool on);
  static constexpr const char* kAutomaticChecksKey = "automaticallyChecksForUpdates";
  static constexpr const char* kAutomaticDownloadsKey = "automaticallyDownloadsUpdates";

  static constexpr const char* kCheckText =
      "Quillmere is updated by your system's package manager. Use your software updates to get the newest version.";

 Q_SIGNALS:
  void userCheckAnswered(const QString& text);

 private:
  Updater() = default;
};

}  // namespace quillmere
