#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/Desktop.h"

namespace quillmere::testing {

// A desktop that records what the models asked of it.
class FakeDesktop : public Desktop {
 public:
  std::vector<std::string> copied;
  std::vector<std::string> openedURLs;
  std::vector<std::filesystem::path> openedFiles;
  std::vector<std::filesystem::path> shownInFolder;
  int raises = 0;
  std::vector<long long> badges;  // every count set, in order
  bool opensFiles = true;          // false: no application opens any file

  void copyToClipboard(const std::string& text) override { copied.push_back(text); }
  bool openURL(const std::string& url) override {
    openedURLs.push_back(url);
    return true;
  }
  bool openFile(const std::filesystem::path& file) override {
    openedFiles.push_back(file);
    return opensFiles;
  }
  void showInFolder(const std::filesystem::path& file) override { shownInFolder.push_back(file); }
  void raiseMainWindow() override { ++raises; }
  void setLauncherBadge(long long count) override { badges.push_back(count); }
};

}  // namespace quillmere::testing
