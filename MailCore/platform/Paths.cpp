/*
 * Works out where the application's files belong from the environment, the password database and
 * the user's user-dirs.dirs file. The base folders come from home() and the XDG variables, and the
 * other paths are built on them. Nothing is cached, so a changed variable shows in the next call.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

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

// Without a usable variable and with the default cache home this is ~/.cache/Quillmere/run.
std::filesystem::path runtimeFolder() {
  if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') {
    return std::filesystem::path(value) / "Quillmere";
  }
  return caches() / "run";
}

std::filesystem::path downloads() {
  // Lines of the form XDG_DOWNLOAD_DIR="$HOME/Downloads", as xdg-user-dirs
  // writes them; anything else leaves the default.
  std::ifstream file(configHome() / "user-dirs.dirs");
  constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=\"";
  for (std::string line; std::getline(file, line);) {
    // The key ends with the opening quote, so a line holding just the key also ends in a quote.
    // The size check rejects it; otherwise the length below would wrap around to a huge value.
    if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    // Six characters go, slash included, since a right-hand side starting with a slash would
    // replace home() instead of extending it.
    if (value.starts_with("$HOME/")) return home() / value.substr(6);
    if (value == "$HOME") return home();
    if (value.starts_with('/')) return value;
  }
  return home() / "Downloads";
}

}  // namespace quillmere::Paths
