#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace quillmere {

// What the models ask of the desktop session. The models hold one and never
// reach the clipboard, the file manager or D-Bus themselves, so they run
// under a QCoreApplication with a fake. Main thread only.
class Desktop {
 public:
  virtual ~Desktop() = default;

  virtual void copyToClipboard(const std::string& text) = 0;
  // Hands a web or mailto address to the user's default application;
  // false when none took it.
  virtual bool openURL(const std::string& url) = 0;
  // Opens a local file with the application the desktop chooses for it.
  virtual bool openFile(const std::filesystem::path& file) = 0;
  // Shows the file selected in the file manager (its folder when the file
  // manager offers no selection).
  virtual void showInFolder(const std::filesystem::path& file) = 0;
  // Brings the main window to the front.
  virtual void raiseMainWindow() = 0;
  // The number on the launcher icon; 0 removes it.
  virtual void setLauncherBadge(long long count) = 0;

  // A desktop that does nothing: the models' default, for tools and tests
  // that do not look at it.
  static std::shared_ptr<Desktop> none();
};

}  // namespace quillmere
