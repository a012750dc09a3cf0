#pragma once

#include <filesystem>

namespace quillmere::Paths {

// Where Quillmere keeps its files. Every folder follows the XDG variables and
// falls back from HOME (or the password database when HOME is unset), since
// agents start "--mcp" with almost no environment. None of these creates the
// folder it names.

std::filesystem::path home();
std::filesystem::path dataHome();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path cacheHome();   // $XDG_CACHE_HOME or ~/.cache
std::filesystem::path configHome();  // $XDG_CONFIG_HOME or ~/.config

// The application's folder under the data home: mail.sqlite, the assistant
// history and the local models live here.
std::filesystem::path applicationSupport();
std::filesystem::path mailDatabase();
std::filesystem::path caches();        // Quillmere under the cache home
std::filesystem::path settingsFile();  // Quillmere/settings.json under the config home
// Quillmere under $XDG_RUNTIME_DIR (or, without one, "run" in the caches):
// the running application's socket. Callers create it private (0700).
std::filesystem::path runtimeFolder();
// The user's download folder: XDG_DOWNLOAD_DIR of user-dirs.dirs in the
// config home ("$HOME/..." or an absolute path), else ~/Downloads.
std::filesystem::path downloads();

}  // namespace quillmere::Paths
