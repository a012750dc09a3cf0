#include "app/DemoHome.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "platform/Paths.h"
#include "platform/PrivateFiles.h"

namespace quillmere {

namespace {

constexpr const char* kHomes[][2] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "config"},
    {"XDG_DATA_HOME", "data"},
    {"XDG_CACHE_HOME", "cache"},
    {"XDG_STATE_HOME", "state"},
};

constexpr std::string_view kFolderPrefix = "quillmere-demo-";

// Whether `fd` is still the file at `path`: another process's
// removeLeftovers may have removed a folder before its demo locked it.
bool isStillAt(int fd, const std::filesystem::path& path) {
  struct stat opened {}, named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

// Opens `folder` and takes its lock without waiting; -1 when it is held.
int lockFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !isStillAt(fd, folder))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

DemoHome::DemoHome() {
  for (int attempt = 0;; ++attempt) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(kFolderPrefix) + "XXXXXX")).string();
    // mkdtemp makes the folder private (0700).
    if (!::mkdtemp(pattern.data())) {
      throw std::filesystem::filesystem_error("Couldn't make the demo's folder", pattern,
                                              std::error_code(errno, std::generic_category()));
    }
    folder_ = pattern;
    lock_ = lockFolder(folder_);
    if (lock_ >= 0) break;
    std::error_code ignored;  // still empty, if another start has not removed it already
    std::filesystem::remove(folder_, ignored);
    if (attempt == 2) {
      throw std::filesystem::filesystem_error("Couldn't hold the demo's folder", folder_,
                                              std::error_code(EBUSY, std::generic_category()));
    }
  }
  try {
    for (const auto& [name, below] : kHomes) PrivateFiles::createFolder(folder_ / below);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    ::close(lock_);
    throw;
  }
  // The X server's cookie stays where the session keeps it: the window
  // must still reach the display once HOME has moved.
  if (!std::getenv("XAUTHORITY")) {
    const auto cookie = Paths::home() / ".Xauthority";
    previous_["XAUTHORITY"] = std::nullopt;
    ::setenv("XAUTHORITY", cookie.c_str(), 1);
  }
  for (const auto& [name, below] : kHomes) {
    const char* value = std::getenv(name);
    previous_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    ::setenv(name, (folder_ / below).c_str(), 1);
  }
}

DemoHome::~DemoHome() {
  for (const auto& [name, value] : previous_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::error_code ignored;  // a folder left in the temporary directory goes at the next start
  std::filesystem::remove_all(folder_, ignored);
  ::close(lock_);
}

void DemoHome::removeLeftovers() {
  std::error_code error;
  const auto temporary = std::filesystem::temp_directory_path(error);
  if (error) return;
  for (std::filesystem::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
    const auto path = it->path();
    const auto name = path.filename().string();
    if (name.size() != kFolderPrefix.size() + 6 || !name.starts_with(kFolderPrefix)) continue;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) continue;
    int fd = lockFolder(path);
    if (fd < 0) continue;  // a running demo's
    std::error_code ignored;  // what can't be removed now is tried again at the next start
    std::filesystem::remove_all(path, ignored);
    ::close(fd);
  }
}

}  // namespace quillmere
