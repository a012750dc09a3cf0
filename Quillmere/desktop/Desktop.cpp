/*
 * Supplies the desktop that ignores every request; the two open calls return false, so callers see
 * that no application took the address or file.
 */
#include "desktop/Desktop.h"

namespace quillmere {

namespace {

class NoDesktop : public Desktop {
 public:
  void copyToClipboard(const std::string&) override {}
  bool openURL(const std::string&) override { return false; }
  bool openFile(const std::filesystem::path&) override { return false; }
  void showInFolder(const std::filesystem::path&) override {}
  void raiseMainWindow() override {}
  void setLauncherBadge(long long) override {}
};

}  // namespace

std::shared_ptr<Desktop> Desktop::none() { return std::make_shared<NoDesktop>(); }

}  // namespace quillmere
