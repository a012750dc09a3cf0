#include "app/DemoHome.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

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

}  // namespace

DemoHome::DemoHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-demo-XXXXXX").string();
  // mkdtemp makes the folder private (0700).
  if (!::mkdtemp(pattern.data())) {
    throw std::filesystem::filesystem_error("Couldn't make the demo's folder", pattern,
                                            std::error_code(errno, std::generic_category()));
  }
  folder_ = pattern;
  try {
    for (const auto& [name, below] : kHomes) PrivateFiles::createFolder(folder_ / below);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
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
  std::error_code ignored;  // a folder left in the temporary directory harms nothing
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace quillmere
