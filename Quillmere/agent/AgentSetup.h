#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "agent/AgentKind.h"
#include "agent/LoginShell.h"

namespace quillmere::agent {

// Registers the "--mcp" server with an agent and removes it again. Claude
// Code goes through its own tool in the login shell (its ".claude.json" as a
// fallback); the others through their settings files. A settings file is
// rewritten only after it was read and understood: each write keeps every
// other setting, is preceded by a copy of the file as it was (the backup,
// ".quillmere-backup" beside it) and replaces the file atomically, so a
// failure at any step leaves the file as it was.

// A settings file set-up will not touch, with the text for the user.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user-readable text of a failure of the functions below.
std::string describe(const std::exception& error);

// The file part of set-up (Claude Code's fallback too). Throws SetupError
// for a JSON file that is not a plain object, std::filesystem::filesystem_error
// for folders, backups and files that cannot be made, read or written.
void writeSettingsFile(AgentKind kind, const AgentEnvironment& environment);
// The TOML part of set-up: this server's tables replaced by a fresh one at the end.
void writeCodexTable(const AgentEnvironment& environment);
// The file part of removal. A missing file is no error; a JSON file that
// does not parse throws the parser's error (nlohmann::json::exception).
void removeFromSettingsFile(AgentKind kind, const AgentEnvironment& environment);
// Replaces the backup with a copy of the settings file; throws when the copy fails.
void backUpSettingsFile(AgentKind kind, const AgentEnvironment& environment);
// The TOML text without "[mcp_servers.quillmere]" and its sub-tables,
// ending in at most one line feed.
std::string removingServerTables(std::string_view toml);

// The end of an operation: no value on success, else the text for the user.
using Completion = std::function<void(std::optional<std::string> failure)>;

// Set-up and removal. They return at once; file work and the wait for Claude
// Code's tool in the login shell run on `executor`, and `done` runs exactly
// once, on the executor's thread (not at all when the program ends during the
// wait for the tool).
// Set-up fails, touching nothing, when the executable path is not an
// existing executable file (the program was moved or removed while running).
void install(AgentKind kind, const AgentEnvironment& environment, const Executor& executor, Completion done);
void uninstall(AgentKind kind, const AgentEnvironment& environment, const Executor& executor, Completion done);

}  // namespace quillmere::agent
