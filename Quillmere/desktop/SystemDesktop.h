#pragma once

#include <QDBusConnection>

#include "desktop/Desktop.h"
#include "desktop/LauncherBadge.h"

namespace quillmere {

// The desktop of a running application: the clipboard and the default
// applications through Qt, the file manager over D-Bus
// (org.freedesktop.FileManager1), the launcher badge as LauncherBadge.
// Needs a QGuiApplication. Main thread only.
class SystemDesktop : public Desktop {
 public:
  explicit SystemDesktop(QDBusConnection bus = QDBusConnection::sessionBus());

  void copyToClipboard(const std::string& text) override;
  // Only web and mailto addresses: a link out of a message never opens a
  // local file or starts a program through another scheme.
  bool openURL(const std::string& url) override;
  bool openFile(const std::filesystem::path& file) override;
  void showInFolder(const std::filesystem::path& file) override;
  // The visible top-level window named "mainWindow", else the first visible one.
  void raiseMainWindow() override;
  void setLauncherBadge(long long count) override;

 private:
  QDBusConnection bus_;
  LauncherBadge badge_;
};

}  // namespace quillmere
