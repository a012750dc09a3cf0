#pragma once

#include <filesystem>
#include <string>

namespace quillmere::testing {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes away.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "quillmere-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Points HOME and the XDG folders into a TempDir for the object's lifetime,
// restoring the previous environment afterwards.
class ScopedHome {
 public:
  ScopedHome();
  ~ScopedHome();
  const std::filesystem::path& home() const { return dir_.path(); }

 private:
  TempDir dir_{"quillmere-home"};
  std::string saved_[4];
  bool had_[4] = {};
};

}  // namespace quillmere::testing
