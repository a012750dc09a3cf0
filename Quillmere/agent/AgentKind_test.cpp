/*
 * Pins down, mostly through tables of cases, how the agent functions name the outside agents,
 * detect them, read their registrations and word the commands and snippets that create one. The
 * two readers and the text builders are called on strings, while detection and registration run
 * against an AgentHome into which the tests write folders and files. Expected registrations come
 * from three small helpers, so a table row states only which copy is meant. Texts are compared
 * whole, so a change of spacing or option order in a command or snippet shows up here. One test
 * changes the process's own environment and puts it back at the end.
 */
#include "agent/AgentKind.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "agent/AgentTesting.h"

namespace quillmere {
namespace {

using State = AgentRegistration::State;
using testing::AgentHome;
using testing::writeFile;

// Handed to the readers as the running copy's path. The JSON and TOML texts below spell the same
// path out, so the two must change together.
constexpr const char* kPath = "/opt/quillmere/bin/quillmere";

// The command stays empty for this copy, and the defaulted comparison looks at it too. A reader
// that filled it in for its own path would fail these tests.
AgentRegistration thisCopy() { return {State::thisCopy, {}}; }
// The command is kept as the entry gives it after its escapes are undone, and is empty when the
// entry has no usable one.
AgentRegistration otherCopy(std::string command) { return {State::otherCopy, std::move(command)}; }
AgentRegistration none() { return {}; }

// The table must follow the order of allKinds(), since rows and kinds are matched by index.
TEST(AgentKind, NamesFilesAndLinesInDeclarationOrder) {
  AgentHome home;
  struct Case {
    const char* raw;
    const char* name;
    const char* kindLine;
    // Relative to the test's home folder.
    std::string file;
  };
  const Case cases[] = {
      {"claudeCode", "Claude Code", "Terminal", ".claude.json"},
      {"codex", "Codex CLI", "Terminal", ".codex/config.toml"},
      {"claudeDesktop", "Claude for Desktop", "Desktop app \u00B7 restart Claude after setting up",
       ".config/Claude/claude_desktop_config.json"},
      {"cursor", "Cursor", "Editor", ".cursor/mcp.json"},
      {"vscode", "VS Code", "Editor \u00B7 Copilot agent mode", ".config/Code/User/mcp.json"},
      {"windsurf", "Windsurf", "Editor", ".codeium/windsurf/mcp_config.json"},
      {"gemini", "Gemini CLI", "Terminal", ".gemini/settings.json"},
  };
  // Stops the test at once on a mismatch, because the loop indexes allKinds() by the number of
  // rows.
  ASSERT_EQ(agent::allKinds().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    AgentKind kind = agent::allKinds()[i];
    EXPECT_EQ(agent::rawValue(kind), cases[i].raw);
    // Together with the line above, this makes raw values survive a round trip.
    EXPECT_EQ(agent::kindFromRawValue(cases[i].raw), kind);
    EXPECT_EQ(agent::displayName(kind), cases[i].name);
    EXPECT_EQ(agent::kindLine(kind), cases[i].kindLine);
    EXPECT_EQ(home.file(kind), home / cases[i].file);
    // Compared as strings because the suffix goes after the whole name: "config.toml" becomes
    // "config.toml.quillmere-backup", with its own extension kept.
    EXPECT_EQ(home.backup(kind).string(), (home / cases[i].file).string() + ".quillmere-backup");
  }
  // Lookup is case-sensitive and goes by raw value: "cursor" is known, the display name "Cursor"
  // is not.
  EXPECT_FALSE(agent::kindFromRawValue("Cursor"));
}

TEST(AgentKind, IsInstalledByFolderOrDesktopEntry) {
  struct Case {
    const char* what;
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // The complete set: a kind not listed here must be reported as absent.
    std::vector<AgentKind> installed;
  };
  const Case cases[] = {
      {"nothing", {}, {}, {}},
      {"claude.json alone", {}, {".claude.json"}, {AgentKind::claudeCode}},
      {".claude folder", {".claude"}, {}, {AgentKind::claudeCode}},
      {"the folders", {".codex", ".config/Claude", ".cursor", ".config/Code/User", ".codeium/windsurf", ".gemini"}, {},
       {AgentKind::codex, AgentKind::claudeDesktop, AgentKind::cursor, AgentKind::vscode, AgentKind::windsurf,
        AgentKind::gemini}},
      {"a file where a folder goes still exists", {}, {".codex", ".gemini"}, {AgentKind::codex, AgentKind::gemini}},
      {"VS Code's parent folder is not enough", {".config/Code", ".codeium"}, {}, {}},
      {"desktop entries in the data home and a data dir",
       {},
       {".local/share/applications/claude-desktop.desktop", "usr/share/applications/cursor.desktop",
        "usr/share/applications/code.desktop"},
       {AgentKind::claudeDesktop, AgentKind::cursor, AgentKind::vscode}},
      {"entries of agents known only by folder count for nothing",
       {},
       {"usr/share/applications/windsurf.desktop", "usr/share/applications/codex.desktop"},
       {}},
  };
  for (const auto& c : cases) {
    // A new home for each row, so that what one row creates cannot make an agent look installed in
    // the next.
    AgentHome home;
    // Parents are created as well, so ".config/Code/User" also brings ".config/Code". The row with
    // the parents alone shows that they do not count by themselves.
    for (const auto& folder : c.folders) std::filesystem::create_directories(home / folder);
    // The files are empty because only their existence matters here, not what a desktop entry
    // says.
    for (const auto& file : c.files) writeFile(home / file, "");
    for (AgentKind kind : agent::allKinds()) {
      bool expected = std::find(c.installed.begin(), c.installed.end(), kind) != c.installed.end();
      EXPECT_EQ(agent::isInstalled(kind, home.environment()), expected) << c.what << ": " << agent::rawValue(kind);
    }
  }
}

// An entry that is an object but has no string command still counts as a registration, of another
// copy with an empty command. When the entry or the member around it has the wrong type, or the
// text is not strict JSON, the result is none.
TEST(AgentKind, JSONReader) {
  struct Case {
    const char* what;
    std::string text;
    // The top-level member to look in; the same text gives thisCopy under "mcpServers" and none
    // under "servers".
    const char* servers;
    AgentRegistration expected;
  };
  const std::string entry = R"({"mcpServers":{"quillmere":{"command":"/opt/quillmere/bin/quillmere","args":["--mcp"]}}})";
  const Case cases[] = {
      {"this copy", entry, "mcpServers", thisCopy()},
      {"VS Code reads only servers", entry, "servers", none()},
      {"VS Code", R"({"servers":{"quillmere":{"type":"stdio","command":"/opt/quillmere/bin/quillmere"}}})", "servers",
       thisCopy()},
      {"another copy", R"({"mcpServers":{"quillmere":{"command":"/usr/bin/quillmere"}}})", "mcpServers",
       otherCopy("/usr/bin/quillmere")},
      {"no command", R"({"mcpServers":{"quillmere":{"args":["--mcp"]}}})", "mcpServers", otherCopy("")},
      {"a command of another type", R"({"mcpServers":{"quillmere":{"command":["/x"]}}})", "mcpServers", otherCopy("")},
      {"entry not an object", R"({"mcpServers":{"quillmere":"/opt/quillmere/bin/quillmere"}})", "mcpServers", none()},
      {"servers not an object", R"({"mcpServers":[{"quillmere":{}}]})", "mcpServers", none()},
      {"no servers", R"({"projects":{"quillmere":{"command":"/opt/quillmere/bin/quillmere"}}})", "mcpServers", none()},
      {"a nested mcpServers is not the top one",
       R"({"projects":{"/a":{"mcpServers":{"quillmere":{"command":"/opt/quillmere/bin/quillmere"}}}}})", "mcpServers",
       none()},
      {"other servers only", R"({"mcpServers":{"github":{"command":"gh"}}})", "mcpServers", none()},
      {"comments", "// mine\n" + entry, "mcpServers", none()},
      {"trailing garbage", entry + "x", "mcpServers", none()},
      {"top level an array", "[" + entry + "]", "mcpServers", none()},
      {"empty", "", "mcpServers", none()},
      {"byte-order mark", "\xEF\xBB\xBF" + entry, "mcpServers", thisCopy()},
      {"the last duplicate wins",
       R"({"mcpServers":{"quillmere":{"command":"/old"}},"mcpServers":{"quillmere":{"command":"/opt/quillmere/bin/quillmere"}}})",
       "mcpServers", thisCopy()},
      {"escaped slash", R"({"mcpServers":{"quillmere":{"command":"\/opt\/quillmere\/bin\/quillmere"}}})", "mcpServers",
       thisCopy()},
  };
  for (const auto& c : cases) EXPECT_EQ(agent::readJSONRegistration(c.text, c.servers, kPath), c.expected) << c.what;

  // Deep nesting elsewhere in the file is read without trouble.
  std::string deep = "{\"other\":" + std::string(100000, '[') + std::string(100000, ']') + "," + entry.substr(1);
  // Dropping the entry's opening brace lets its member follow "other" in one object:
  // {"other":[[...]],"mcpServers":{...}}. With 100000 nested arrays ahead of it, a reader that
  // recursed once per level could run out of stack before reaching the entry.
  EXPECT_EQ(agent::readJSONRegistration(deep, "mcpServers", kPath), thisCopy());
}

TEST(AgentKind, CodexReader) {
  struct Case {
    const char* what;
    std::string text;
    AgentRegistration expected;
  };
  const Case cases[] = {
      {"this copy", "[mcp_servers.quillmere]\ncommand = \"/opt/quillmere/bin/quillmere\"\nargs = [\"--mcp\"]\n", thisCopy()},
      {"another path", "[mcp_servers.quillmere]\ncommand = \"/usr/bin/quillmere\"\n", otherCopy("/usr/bin/quillmere")},
      {"no command line", "[mcp_servers.quillmere]\nargs = [\"--mcp\"]\n", thisCopy()},
      {"a command without quotes", "[mcp_servers.quillmere]\ncommand = 'x'\n", thisCopy()},
      {"one quote only", "[mcp_servers.quillmere]\ncommand = \"x\n", thisCopy()},
      {"no table", "[mcp_servers.github]\ncommand = \"gh\"\n", none()},
      {"the next table's command is not read",
       "[mcp_servers.quillmere]\nargs = [\"--mcp\"]\n[mcp_servers.github]\ncommand = \"gh\"\n", thisCopy()},
      {"an indented next header does not end the table",
       "[mcp_servers.quillmere]\nargs = []\n  [mcp_servers.github]\ncommand = \"gh\"\n", otherCopy("gh")},
      {"indented command line, blank lines", "[mcp_servers.quillmere]\n\n\t  command=\"/x\"  \n", otherCopy("/x")},
      {"escapes are undone", "[mcp_servers.quillmere]\ncommand = \"/a \\\"b\\\"/c\\\\d/\\u00e9\\U0001F600\"\n",
       otherCopy("/a \"b\"/c\\d/\u00E9\U0001F600")},
      {"escaped path of this copy", "[mcp_servers.quillmere]\ncommand = \"/opt/quillmere/bin/\\u0071uillmere\"\n", thisCopy()},
      {"a comment after the string", "[mcp_servers.quillmere]\ncommand = \"/x\" # was \"/y\"\n", otherCopy("/x")},
      {"an escape TOML does not know stays as written", "[mcp_servers.quillmere]\ncommand = \"/a\\qb\"\n",
       otherCopy("/a\\qb")},
      {"a surrogate escape stays as written", "[mcp_servers.quillmere]\ncommand = \"/\\uD800\"\n", otherCopy("/\\uD800")},
      {"an escaped quote before the closing one", "[mcp_servers.quillmere]\ncommand = \"/a\\\" \"\n", otherCopy("/a\" ")},
      {"only an escaped closing quote", "[mcp_servers.quillmere]\ncommand = \"/a\\\"\n", otherCopy("/a\\")},
      {"CRLF lines", "[mcp_servers.quillmere]\r\ncommand = \"/opt/quillmere/bin/quillmere\"\r\n", thisCopy()},
      {"the first occurrence counts",
       "# [mcp_servers.quillmere]\n[mcp_servers.quillmere]\ncommand = \"/opt/quillmere/bin/quillmere\"\n", thisCopy()},
  };
  for (const auto& c : cases) EXPECT_EQ(agent::readCodexRegistration(c.text, kPath), c.expected) << c.what;
}

// The steps share one home and build on each other: what an earlier step wrote or set is still
// there for the later ones.
TEST(AgentKind, RegistrationReadsFilesAndClaudeCodesSetting) {
  AgentHome home(kPath);
  auto& environment = home.environment();
  const std::string entry = R"({"mcpServers":{"quillmere":{"command":"/opt/quillmere/bin/quillmere"}}})";
  // No settings file has been written yet, and a missing one reads as none.
  for (AgentKind kind : agent::allKinds()) EXPECT_EQ(agent::registration(kind, environment), none());

  writeFile(home.file(AgentKind::claudeCode), entry);
  EXPECT_EQ(agent::registration(AgentKind::claudeCode, environment), thisCopy());
  // The setting, when present, is all that counts.
  environment.settings.set("agentSetUp.claudeCode", "/Applications/Other/quillmere");
  // The file still names this copy, so the other path can only have come from the setting.
  EXPECT_EQ(agent::registration(AgentKind::claudeCode, environment), otherCopy("/Applications/Other/quillmere"));
  // Now the other way round: the file has no entry, and only the setting can name this copy.
  writeFile(home.file(AgentKind::claudeCode), "{}");
  environment.settings.set("agentSetUp.claudeCode", kPath);
  EXPECT_EQ(agent::registration(AgentKind::claudeCode, environment), thisCopy());
  environment.settings.set("agentSetUp.claudeCode", 3);  // not a string: the file decides
  // The file holds "{}" by now, so none shows that the number was passed over and the file read
  // instead.
  EXPECT_EQ(agent::registration(AgentKind::claudeCode, environment), none());

  // The entry sits under "mcpServers", but VS Code's is looked for under "servers".
  writeFile(home.file(AgentKind::vscode), entry);
  EXPECT_EQ(agent::registration(AgentKind::vscode, environment), none());
  // The opening brace is written anew before the comment, so substr(1) drops the entry's own. The
  // comment alone makes the text invalid JSON, and the whole file then counts as unregistered.
  writeFile(home.file(AgentKind::windsurf), "{\n  // mine\n" + entry.substr(1));
  EXPECT_EQ(agent::registration(AgentKind::windsurf, environment), none());

  writeFile(home.file(AgentKind::codex), "[mcp_servers.quillmere]\ncommand = \"/opt/quillmere/bin/quillmere\"\n");
  EXPECT_EQ(agent::registration(AgentKind::codex, environment), thisCopy());
  // The byte 0xFF cannot occur in UTF-8. Header and command line are otherwise well formed, so
  // without a check of the encoding this would read as another copy.
  writeFile(home.file(AgentKind::codex), "[mcp_servers.quillmere]\ncommand = \"/opt/\xFF/quillmere\"\n");
  EXPECT_EQ(agent::registration(AgentKind::codex, environment), none());  // not UTF-8

  // Reading a folder as a file must end in none and not in an exception.
  std::filesystem::create_directories(home.file(AgentKind::gemini));  // a folder at the file's path
  EXPECT_EQ(agent::registration(AgentKind::gemini, environment), none());
}

// One path goes through both kinds of quoting and then into each command and snippet. The shell
// form turns "it's" into 'it'\''s': the quote closes, an escaped one follows, and a new quoted
// part opens. The TOML and JSON form changes only backslashes and double quotes, so "$HOME" and
// spaces stay bare there, while the shell needs single quotes to keep "$HOME" from being expanded.
TEST(AgentKind, QuotingCommandLinesAndSnippets) {
  struct Case {
    std::string path;
    std::string quoted;
    std::string escaped;
  };
  const Case cases[] = {
      {"/usr/bin/quillmere", "/usr/bin/quillmere", "/usr/bin/quillmere"},
      {"/opt/a_b-1.2/q", "/opt/a_b-1.2/q", "/opt/a_b-1.2/q"},
      {"/home/me/My Apps/quillmere", "'/home/me/My Apps/quillmere'", "/home/me/My Apps/quillmere"},
      {"/home/me/it's/quillmere", "'/home/me/it'\\''s/quillmere'", "/home/me/it's/quillmere"},
      {"/home/me/\"q\"/quillmere", "'/home/me/\"q\"/quillmere'", "/home/me/\\\"q\\\"/quillmere"},
      {"/home/me/back\\slash/q", "'/home/me/back\\slash/q'", "/home/me/back\\\\slash/q"},
      {"/home/me/$HOME/q", "'/home/me/$HOME/q'", "/home/me/$HOME/q"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(agent::shellQuoted(c.path), c.quoted) << c.path;
    EXPECT_EQ(agent::escaped(c.path), c.escaped) << c.path;
    EXPECT_EQ(agent::commandLine(AgentKind::claudeCode, c.path),
              "claude mcp add --scope user quillmere -- " + c.quoted + " --mcp");
    EXPECT_EQ(agent::commandLine(AgentKind::codex, c.path), "codex mcp add quillmere -- " + c.quoted + " --mcp");
    // Gemini's command has no "--" before the program, unlike the two above.
    EXPECT_EQ(agent::commandLine(AgentKind::gemini, c.path), "gemini mcp add --scope user quillmere " + c.quoted + " --mcp");
    EXPECT_EQ(agent::configurationSnippet(AgentKind::codex, c.path),
              "[mcp_servers.quillmere]\ncommand = \"" + c.escaped + "\"\nargs = [\"--mcp\"]");
    const std::string json = "{\n  \"mcpServers\": {\n    \"quillmere\": {\n      \"command\": \"" + c.escaped +
                             "\",\n      \"args\": [\"--mcp\"]\n    }\n  }\n}";
    for (AgentKind kind : {AgentKind::claudeCode, AgentKind::claudeDesktop, AgentKind::cursor, AgentKind::windsurf,
                           AgentKind::gemini})
      EXPECT_EQ(agent::configurationSnippet(kind, c.path), json);
    // VS Code's entry differs in two ways: its top-level member is "servers", and a "type" comes
    // before the command.
    EXPECT_EQ(agent::configurationSnippet(AgentKind::vscode, c.path),
              "{\n  \"servers\": {\n    \"quillmere\": {\n      \"type\": \"stdio\",\n      \"command\": \"" + c.escaped +
                  "\",\n      \"args\": [\"--mcp\"]\n    }\n  }\n}");
    // The JSON snippet is JSON whose command is the path itself.
    auto parsed = nlohmann::json::parse(agent::configurationSnippet(AgentKind::cursor, c.path));
    // Parsing undoes the escaping, so this fails if a backslash or quote was escaped too little or
    // twice, even where the text above looks plausible.
    EXPECT_EQ(parsed["mcpServers"]["quillmere"]["command"], c.path);
  }
  // These have no command of their own to offer, so the result is empty and the snippet is the way
  // to register.
  for (AgentKind kind : {AgentKind::claudeDesktop, AgentKind::cursor, AgentKind::vscode, AgentKind::windsurf})
    EXPECT_FALSE(agent::commandLine(kind, kPath));
}

TEST(AgentKind, MovedFoldersGoIntoCommandLinesAndSnippets) {
  // The first value needs quoting for its space, the second for its double quote and backslash.
  // That backslash stands before a "t" on purpose: left single in JSON or TOML, the two would be
  // read as a tab.
  const ServerVariables variables = {{"XDG_CONFIG_HOME", "/home/me/my config"}, {"XDG_DATA_HOME", "/d\"a\\ta"}};
  // The quotes enclose name, "=" and value together, which makes each variable one shell word.
  // Where the options go depends on the tool: before the server's name here and for Gemini, after
  // it for Codex, which also spells them "--env".
  EXPECT_EQ(agent::commandLine(AgentKind::claudeCode, kPath, variables),
            "claude mcp add -e 'XDG_CONFIG_HOME=/home/me/my config' -e 'XDG_DATA_HOME=/d\"a\\ta' --scope user quillmere "
            "-- /opt/quillmere/bin/quillmere --mcp");
  EXPECT_EQ(agent::commandLine(AgentKind::codex, kPath, variables),
            "codex mcp add quillmere --env 'XDG_CONFIG_HOME=/home/me/my config' --env 'XDG_DATA_HOME=/d\"a\\ta' "
            "-- /opt/quillmere/bin/quillmere --mcp");
  EXPECT_EQ(agent::commandLine(AgentKind::gemini, kPath, variables),
            "gemini mcp add -e 'XDG_CONFIG_HOME=/home/me/my config' -e 'XDG_DATA_HOME=/d\"a\\ta' --scope user quillmere "
            "/opt/quillmere/bin/quillmere --mcp");
  // The variables form an inline TOML table on a single line, in the order they were given.
  EXPECT_EQ(agent::configurationSnippet(AgentKind::codex, kPath, variables),
            "[mcp_servers.quillmere]\ncommand = \"/opt/quillmere/bin/quillmere\"\nargs = [\"--mcp\"]\n"
            "env = { XDG_CONFIG_HOME = \"/home/me/my config\", XDG_DATA_HOME = \"/d\\\"a\\\\ta\" }");
  // With variables present, the "args" line gains a comma and "env" becomes the entry's last
  // member.
  EXPECT_EQ(agent::configurationSnippet(AgentKind::vscode, kPath, variables),
            "{\n  \"servers\": {\n    \"quillmere\": {\n      \"type\": \"stdio\",\n"
            "      \"command\": \"/opt/quillmere/bin/quillmere\",\n      \"args\": [\"--mcp\"],\n"
            "      \"env\": {\n        \"XDG_CONFIG_HOME\": \"/home/me/my config\",\n"
            "        \"XDG_DATA_HOME\": \"/d\\\"a\\\\ta\"\n      }\n    }\n  }\n}");
  for (AgentKind kind : {AgentKind::claudeCode, AgentKind::claudeDesktop, AgentKind::cursor, AgentKind::windsurf,
                         AgentKind::gemini}) {
    // Only the parsed content is compared here; the layout of these agents' snippets is checked in
    // the test above.
    auto entry = nlohmann::json::parse(agent::configurationSnippet(kind, kPath, variables))["mcpServers"]["quillmere"];
    // The nested list of pairs becomes a JSON object, so the order of the names does not matter in
    // this comparison.
    EXPECT_EQ(entry["env"], nlohmann::json({{"XDG_CONFIG_HOME", "/home/me/my config"}, {"XDG_DATA_HOME", "/d\"a\\ta"}}));
  }
}

TEST(AgentKind, ServerVariablesAreTheFoldersPathsFollows) {
  struct Case {
    const char* config;  // nullptr: unset
    const char* data;
    ServerVariables expected;
  };
  // A relative path and an empty value are both left out, as if the variable were unset.
  const Case cases[] = {
      {nullptr, nullptr, {}},
      {"/moved/config", nullptr, {{"XDG_CONFIG_HOME", "/moved/config"}}},
      {nullptr, "/moved/data", {{"XDG_DATA_HOME", "/moved/data"}}},
      {"/c", "/d", {{"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}}},
      {"relative/config", "", {}},  // Paths ignores both
  };
  // A null value has to go to unsetenv, since setenv needs a string; an empty string is set as
  // such and is a different case.
  auto set = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  // Copies the value, because the pointer getenv returns may not outlive the next change of the
  // variable. An unset variable is kept apart from an empty one, so that it can be unset again.
  auto saved = [](const char* name) { return std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt; };
  const auto config = saved("XDG_CONFIG_HOME"), data = saved("XDG_DATA_HOME");
  for (const auto& c : cases) {
    set("XDG_CONFIG_HOME", c.config);
    set("XDG_DATA_HOME", c.data);
    // A failed EXPECT lets the loop go on, so the lines after it still restore the environment; an
    // ASSERT would return before them.
    EXPECT_EQ(agent::serverVariables(), c.expected) << (c.config ? c.config : "-") << " " << (c.data ? c.data : "-");
  }
  set("XDG_CONFIG_HOME", config ? config->c_str() : nullptr);
  set("XDG_DATA_HOME", data ? data->c_str() : nullptr);
}

TEST(AgentKind, ExecutablePathIsThisProgram) {
  auto path = agent::executablePath();
  // Compares the files themselves and not the spelling of their paths, so a path through a
  // symbolic link would also pass.
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe")) << path;
}

}  // namespace
}  // namespace quillmere
