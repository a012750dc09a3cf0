#pragma once

#include <optional>

#include <QDBusConnection>
#include <QString>

namespace quillmere {

// The count on the application's launcher icon, announced as the Unity
// launcher-entry signal that docks and task managers (Plasma, Dash to Dock,
// Plank) listen for: com.canonical.Unity.LauncherEntry.Update with the
// application's desktop-entry URI and the properties "count" and
// "count-visible". A count equal to the last one announced is not sent
// again. Without a bus nothing happens. Main thread only.
class LauncherBadge {
 public:
  static constexpr const char* kApplicationURI = "application://org.quillmere.Quillmere.desktop";
  static constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";
  static constexpr const char* kObjectPath = "/org/quillmere/Quillmere/LauncherEntry";

  explicit LauncherBadge(QDBusConnection bus = QDBusConnection::sessionBus());

  // Shows the count, or removes the badge for 0 (and below).
  void setCount(long long count);

 private:
  QDBusConnection bus_;
  std::optional<long long> announced_;
};

}  // namespace quillmere
