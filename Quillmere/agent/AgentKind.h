#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Settings.h"

namespace quillmere {

// The outside agents the application registers its "--mcp" server with, in
// the order the settings pane lists them.
enum class AgentKind { claudeCode, codex, claudeDesktop, cursor, vscode, windsurf, gemini };

// Environment variables a registration hands to the server, in order.
using ServerVariables = std::vector<std::pair<std::string, std::string>>;

// Where the agents keep their files and which copy of the application
// registers itself: the user's own folders, or a test's temporary ones.
struct AgentEnvironment {
  std::filesystem::path home;
  std::filesystem::path configHome;  // where the Electron agents keep theirs (~/.config)
  // The folders where desktop entries ("<name>.desktop") name installed programs.
  std::vector<std::filesystem::path> applicationFolders;
  Settings settings;           // the application's own, for "agentSetUp.claudeCode"
  std::string executablePath;  // what every registration runs
  std::string loginShell;      // runs Claude Code's tool
  // What the server needs to find this application's settings and database
  // (agents start it with little of the user's environment).
  ServerVariables serverVariables;

  // HOME and the XDG variables (falling back as Paths does), this
  // executable, the login shell of the password database, and the moved
  // folders of agent::serverVariables().
  static AgentEnvironment standard();
};

// What an agent's settings say about this application's server.
struct AgentRegistration {
  enum class State { none, thisCopy, otherCopy };
  State state = State::none;
  std::string command;  // otherCopy: the command the entry runs (maybe "")

  bool operator==(const AgentRegistration&) const = default;
};

namespace agent {

inline constexpr std::string_view kServerName = "quillmere";
inline constexpr std::string_view kClaudeCodeSetting = "agentSetUp.claudeCode";

// The agents in declaration order: Claude Code, Codex CLI, Claude for
// Desktop, Cursor, VS Code, Windsurf, Gemini CLI.
const std::array<AgentKind, 7>& allKinds();
std::string_view rawValue(AgentKind kind);
std::optional<AgentKind> kindFromRawValue(std::string_view raw);
std::string_view displayName(AgentKind kind);
// What sort of client it is ("Terminal", "Editor", ...).
std::string_view kindLine(AgentKind kind);

// The name of the agent's logo among the application's images ("agent-" and
// the raw value, an SVG), and whether it is drawn in the text colour.
std::string logoName(AgentKind kind);
bool logoIsTemplate(AgentKind kind);

// The agent's settings file (for Claude Code the one its own tool keeps).
std::filesystem::path settingsFileURL(AgentKind kind, const AgentEnvironment& environment);
// The settings file with ".quillmere-backup" appended.
std::filesystem::path backupFileURL(AgentKind kind, const AgentEnvironment& environment);
// The top-level member of the JSON agents' server entries: "servers" for
// VS Code, "mcpServers" for the others.
std::string_view serversMember(AgentKind kind);

// Whether the agent seems to be on this computer: its desktop entry or its
// folder. A few local lookups, never fails.
bool isInstalled(AgentKind kind, const AgentEnvironment& environment);
// Read afresh on every call; anything unreadable or malformed is none.
AgentRegistration registration(AgentKind kind, const AgentEnvironment& environment);

// The two readers, on a file's text (exposed for their tables of cases).
AgentRegistration readJSONRegistration(std::string_view text, std::string_view serversMember,
                                       std::string_view executablePath);
AgentRegistration readCodexRegistration(std::string_view text, std::string_view executablePath);

// /proc/self/exe, else the path the build installs to. When the running
// program's file has been replaced (an upgrade), the path it was started as,
// if a program is there; otherwise the link's text, which names no program.
std::string executablePath();
// An absolute path to a regular file this user may run: the only command a
// registration may hold.
bool isExecutableFile(const std::filesystem::path& path);
// The path as one shell word: single-quoted when it holds anything but
// letters, digits, "_", ".", "/" and "-".
std::string shellQuoted(std::string_view path);
// The path for a double-quoted TOML or JSON string: backslashes doubled,
// then double quotes escaped.
std::string escaped(std::string_view path);

// XDG_CONFIG_HOME and XDG_DATA_HOME as this process has them, when they
// hold the absolute paths Paths follows; a server started without them
// would read other settings and another database.
ServerVariables serverVariables();

// The agent's own "mcp add" command, for Claude Code, Codex CLI and Gemini
// CLI, passing the variables to the server.
std::optional<std::string> commandLine(AgentKind kind, std::string_view executablePath,
                                       const ServerVariables& variables = {});
inline constexpr std::string_view kClaudeRemoveCommand = "claude mcp remove --scope user quillmere";
// The entry as the user would paste it into the agent's settings file; the
// variables, when there are any, go in its environment ("env").
std::string configurationSnippet(AgentKind kind, std::string_view executablePath,
                                 const ServerVariables& variables = {});

}  // namespace agent
}  // namespace quillmere
