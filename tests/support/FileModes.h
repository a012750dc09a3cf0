#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace quillmere::testing {

// The permission bits of `path` (07777), or -1 when it does not exist.
inline int fileMode(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return -1;
  return static_cast<int>(status.st_mode & 07777);
}

// Sets the process umask for the object's lifetime, so a test sees what a
// user with that umask would, then restores the previous one.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved_;
};

}  // namespace quillmere::testing
