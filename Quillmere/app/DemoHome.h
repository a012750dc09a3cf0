#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quillmere {

// The folders a demo runs in instead of the user's: a fresh private folder
// under the temporary directory stands in for HOME and the XDG config,
// data, cache and state homes, so the demo's settings, database, caches,
// the agents' files it looks at, its Downloads and whatever the libraries
// keep there (Qt's, the web engine's) neither read nor change the user's. Made before anything reads those variables (before
// the application object); the previous values come back and the folder
// goes when the object does. Main thread; one at a time.
class DemoHome {
 public:
  // Throws std::filesystem::filesystem_error when the folder can't be made.
  DemoHome();
  ~DemoHome();
  DemoHome(const DemoHome&) = delete;
  DemoHome& operator=(const DemoHome&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // Removes the folders of demos that ended without removing their own
  // (killed, or ended by a signal) from the temporary directory: only this
  // user's, and never one a running demo holds. Any thread.
  static void removeLeftovers();

 private:
  std::filesystem::path folder_;
  // The folder, open and locked for as long as the demo runs: the lock
  // tells removeLeftovers in other processes that the folder is in use.
  int lock_ = -1;
  std::map<std::string, std::optional<std::string>> previous_;
};

}  // namespace quillmere
