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

// Agents under a temporary home, registering `executable`. Files can be
// written for any path; set-up wants a program there (WithProgram).
class AgentHome {
 public:
  explicit AgentHome(std::string executable = "/opt/quillmere/bin/quillmere")
      : environment_(environmentIn(dir_, std::move(executable))) {}

  // Registers a small executable script made at this path below the home.
  struct WithProgram {
    std::string relativePath = "bin/quillmere";
  };
  explicit AgentHome(const WithProgram& program)
      : environment_(environmentIn(dir_, (dir_ / program.relativePath).string())) {
    writeFile(environment_.executablePath, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(environment_.executablePath, std::filesystem::perms(0755));
  }
  const std::string& program() const { return environment_.executablePath; }

  AgentEnvironment& environment() { return environment_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  std::filesystem::path file(AgentKind kind) const { return agent::settingsFileURL(kind, environment_); }
  std::filesystem::path backup(AgentKind kind) const { return agent::backupFileURL(kind, environment_); }

 private:
  static AgentEnvironment environmentIn(const TempDir& dir, std::string executable) {
    return {dir.path(),
            dir / ".config",
            {dir / ".local/share/applications", dir / "usr/share/applications"},
            Settings(dir / ".config/Quillmere/settings.json"),
            std::move(executable),
            "/bin/sh"};
  }

  TempDir dir_{"quillmere-agents"};
  AgentEnvironment environment_;
};

}  // namespace quillmere::testing
