#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace quillmere::Paths {
namespace {

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path fromEnvironment(const char* name, const char* fallbackBelowHome) {
  if (const char* value = std::getenv(name); value && value[0] == '/') return value;
  return home() / fallbackBelowHome;
}

}  // namespace

std::filesystem::path home() {
  if (const char* value = std::getenv("HOME"); value && value[0] != '\0') return value;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/tmp";
}

std::filesystem::path dataHome() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path cacheHome() { return fromEnvironment("XDG_CACHE_HOME", ".cache"); }
std::filesystem::path configHome() { return fromEnvironment("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path applicationSupport() { return dataHome() / "Quillmere"; }
std::filesystem::path mailDatabase() { return applicationSupport() / "mail.sqlite"; }
std::filesystem::path caches() { return cacheHome() / "Quillmere"; }
std::filesystem::path settingsFile() { return configHome() / "Quillmere" / "settings.json"; }

std::filesystem::path runtimeFolder() {
  if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') {
    return std::filesystem::path(value) / "Quillmere";
  }
  return caches() / "run";
}

}  // namespace quillmere::Paths
