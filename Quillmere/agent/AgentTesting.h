#pragma once
// A home folder of the agents' files for the agent tests.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "agent/AgentKind.h"
#include "tests/support/TempDir.h"

namespace quillmere::testing {

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Agents under a temporary home, registering `executable`.
class AgentHome {
 public:
  explicit AgentHome(std::string executable = "/opt/quillmere/bin/quillmere")
      : environment_{dir_.path(),
                     dir_ / ".config",
                     {dir_ / ".local/share/applications", dir_ / "usr/share/applications"},
                     Settings(dir_ / ".config/Quillmere/settings.json"),
                     std::move(executable),
                     "/bin/sh"} {}

  AgentEnvironment& environment() { return environment_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  std::filesystem::path file(AgentKind kind) const { return agent::settingsFileURL(kind, environment_); }
  std::filesystem::path backup(AgentKind kind) const { return agent::backupFileURL(kind, environment_); }

 private:
  TempDir dir_{"quillmere-agents"};
  AgentEnvironment environment_;
};

}  // namespace quillmere::testing
