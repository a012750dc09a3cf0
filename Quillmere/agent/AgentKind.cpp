/*
 * Describes seven agent programs in one table and works out where their settings lie, whether they
 * seem installed and whether they are set up to start this program. AgentEnvironment::standard
 * gathers folders, settings and the program's path, and isInstalled and registration then work
 * from that value. registration passes a file's bytes to an event reader for JSON or to a line
 * scan for Codex. commandLine and configurationSnippet build the text that sets up the same entry
 * those readers look for. Nothing here writes to a settings file.
 */
#include "agent/AgentKind.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "agent/AgentFiles.h"
#include "base/Unicode.h"
#include "platform/Paths.h"

#ifndef QUILLMERE_INSTALLED_EXECUTABLE
// Used when the build names no path; executablePath falls back to it when the running program's
// link can't be read.
#define QUILLMERE_INSTALLED_EXECUTABLE "/usr/bin/quillmere"
#endif

namespace quillmere {
namespace {

struct KindInfo {
  AgentKind kind;
  std::string_view raw;
  std::string_view displayName;
  std::string_view kindLine;
  // Below HOME, or below the config home when inConfigHome.
  std::string_view settingsFile;
  bool inConfigHome;
  // The desktop entry that tells it is installed; "" when only its folder does.
  std::string_view desktopEntry;
};

// info indexes this table by the enumerator's value, so the rows must stand in the order of
// AgentKind's values. A new kind needs its row at the matching place, and the size here and in
// allKinds raised.
constexpr std::array<KindInfo, 7> kKinds = {{
    {AgentKind::claudeCode, "claudeCode", "Claude Code", "Terminal", ".claude.json", false, ""},
    {AgentKind::codex, "codex", "Codex CLI", "Terminal", ".codex/config.toml", false, ""},
    {AgentKind::claudeDesktop, "claudeDesktop", "Claude for Desktop",
     "Desktop app \u00B7 restart Claude after setting up", "Claude/claude_desktop_config.json", true,
     "claude-desktop.desktop"},
    {AgentKind::cursor, "cursor", "Cursor", "Editor", ".cursor/mcp.json", false, "cursor.desktop"},
    {AgentKind::vscode, "vscode", "VS Code", "Editor \u00B7 Copilot agent mode", "Code/User/mcp.json", true,
     "code.desktop"},
    {AgentKind::windsurf, "windsurf", "Windsurf", "Editor", ".codeium/windsurf/mcp_config.json", false, ""},
    {AgentKind::gemini, "gemini", "Gemini CLI", "Terminal", ".gemini/settings.json", false, ""},
}};

const KindInfo& info(AgentKind kind) { return kKinds[static_cast<size_t>(kind)]; }

// Looks at the link itself and does not follow it, so a link whose target is gone still counts as
// existing. An error while looking counts as absent.
bool pathExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error)) && !error;
}

std::string_view trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// A TOML basic string's value, from just after its opening quote, with its
// escapes undone; absent when it has no closing quote or an escape TOML
// does not know.
std::optional<std::string> basicStringValue(std::string_view text) {
  std::string value;
  for (size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == '"') return value;
    if (c != '\\') {
      value += c;
      continue;
    }
    // Moves on to the character after the backslash; a text that ends there has an unfinished
    // escape.
    if (++at == text.size()) return std::nullopt;
    switch (text[at]) {
      case 'b': value += '\b'; break;
      case 't': value += '\t'; break;
      case 'n': value += '\n'; break;
      case 'f': value += '\f'; break;
      case 'r': value += '\r'; break;
      case '"': value += '"'; break;
      case '\\': value += '\\'; break;
      case 'u':
      case 'U': {
        const size_t digits = text[at] == 'u' ? 4 : 8;
        if (text.size() - at - 1 < digits) return std::nullopt;
        char32_t scalar = 0;
        for (char digit : text.substr(at + 1, digits)) {
          int nibble = digit >= '0' && digit <= '9'   ? digit - '0'
                       : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                       : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                      : -1;
          if (nibble < 0) return std::nullopt;
          scalar = scalar << 4 | static_cast<char32_t>(nibble);
        }
        if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return std::nullopt;
        Unicode::appendUTF8(value, scalar);
        // Leaves at on the last digit; the loop's own step then goes to the character after it.
        at += digits;
        break;
      }
      default: return std::nullopt;
    }
  }
  // The text ran out before a closing quote.
  return std::nullopt;
}

// Walks a JSON text for one entry without building it: the pane reads every
// agent's file on each draw, and Claude Code's file grows large. Duplicate
// members count as the JSON library counts them: the last one wins.
class EntryReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Keeps only a view of the member name, so the caller's text must outlive the reader.
  explicit EntryReader(std::string_view serversMember) : serversMember_(serversMember) {}

  // Results to be read after the parse. They describe the last servers member and the last entry
  // in it, and stay false or empty when none was met.
  bool topIsObject = false;
  bool serversIsObject = false;
  bool entryIsObject = false;
  std::string command;

  bool null() override { return value(Value::other); }
  bool boolean(bool) override { return value(Value::other); }
  bool number_integer(number_integer_t) override { return value(Value::other); }
  bool number_unsigned(number_unsigned_t) override { return value(Value::other); }
  bool number_float(number_float_t, const string_t&) override { return value(Value::other); }
  bool binary(binary_t&) override { return value(Value::other); }
  bool string(string_t& text) override { return value(Value::string, &text); }
  bool start_object(std::size_t) override {
    // The role depends on the parent, which is the top of the stack only until the new level is
    // pushed. value must run before the push for the same reason.
    Role role = roleOfValue();
    value(Value::object);
    stack_.push_back({role, {}});
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    value(Value::other);
    // An array gets a level of its own with no key and no role. Without it, objects inside the
    // array would be judged by the member that holds the array, and {"mcpServers": [{"quillmere":
    // {}}]} could pass for a servers object.
    stack_.push_back({Role::other, {}});
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool key(string_t& name) override {
    // The value that follows is judged by this name. It stays until the next member of the same
    // object replaces it, also while a nested object is being read.
    stack_.back().key = name;
    return true;
  }
  // Returning false makes the whole parse report failure, so a file that breaks off after a good
  // entry still counts as having none.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Role { other, top, servers, entry };
  enum class Value { object, string, other };
  // One open object or array: what it is to the search, and the member name last read in it.
  struct Level {
    Role role;
    std::string key;
  };

  // The role an object starting here would have.
  Role roleOfValue() const {
    // For {"mcpServers": {"quillmere": {"command": "/a"}}} the three objects become top, servers
    // and entry in turn. The same names at another depth get no role, because the parent's role
    // must match too.
    if (stack_.empty()) return Role::top;
    const Level& parent = stack_.back();
    if (parent.role == Role::top && parent.key == serversMember_) return Role::servers;
    if (parent.role == Role::servers && parent.key == agent::kServerName) return Role::entry;
    return Role::other;
  }

  bool value(Value kind, const std::string* text = nullptr) {
    // Only the outermost value arrives with an empty stack. An array or a plain value there leaves
    // topIsObject false.
    if (stack_.empty()) {
      topIsObject = kind == Value::object;
      return true;
    }
    const Level& parent = stack_.back();
    switch (roleOfValue()) {
      case Role::servers:
        serversIsObject = kind == Value::object;
        // A repeated servers member replaces the earlier one, so what was found in that one is
        // forgotten: {"mcpServers": {"quillmere": {"command": "/a"}}, "mcpServers": {}} ends with
        // no entry. The entry case below clears the command likewise.
        entryIsObject = false;
        command.clear();
        break;
      case Role::entry:
        entryIsObject = kind == Value::object;
        command.clear();
        break;
      default:
        // Only a direct member of the entry counts; a "command" inside its "env" has a parent
        // without a role. A value that is not a string clears an earlier command.
        if (parent.role == Role::entry && parent.key == "command") command = text ? *text : std::string();
        break;
    }
    return true;
  }

  std::string_view serversMember_;
  std::vector<Level> stack_;
};

// The program as this process was started (its first argument), as an
// absolute path: a bare name is looked up in PATH as the shell did.
std::optional<std::filesystem::path> startedAs() {
  // The kernel lists the arguments here with a zero byte after each, so reading up to the first
  // zero gives the name the process was started by.
  std::ifstream arguments("/proc/self/cmdline", std::ios::binary);
  std::string first;
  if (!std::getline(arguments, first, '\0') || first.empty()) return std::nullopt;
  std::error_code error;
  // A name with a slash is not looked up in PATH; a relative one is completed with the current
  // working directory.
  if (first.find('/') != std::string::npos) {
    auto path = std::filesystem::absolute(first, error);
    if (error) return std::nullopt;
    return path;
  }
  const char* search = std::getenv("PATH");
  std::stringstream folders(search ? search : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // Empty and relative PATH folders are passed over, so the result is absolute. The first folder
    // with an executable file of that name wins.
    if (folder.empty() || folder[0] != '/') continue;
    auto candidate = std::filesystem::path(folder) / first;
    if (agent::isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

AgentEnvironment AgentEnvironment::standard() {
  // The user's own folder comes first, then the system's in the order of the list.
  std::vector<std::filesystem::path> applications = {Paths::dataHome() / "applications"};
  std::string dataDirs = "/usr/local/share:/usr/share";
  // An empty variable counts as unset, as the XDG base directory rules ask, and keeps the two
  // default folders.
  if (const char* value = std::getenv("XDG_DATA_DIRS"); value && value[0] != '\0') dataDirs = value;
  std::stringstream dirs(dataDirs);
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && dir[0] == '/') applications.push_back(std::filesystem::path(dir) / "applications");
  std::string shell = "/bin/sh";
  // The login shell from the user database is taken only if it is an absolute path to something
  // this user may execute; otherwise /bin/sh stays. The tests run left to right, so a missing
  // record or a null field is never read through.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell && entry->pw_shell[0] == '/' &&
                                                    ::access(entry->pw_shell, X_OK) == 0)
    shell = entry->pw_shell;
  // The values are matched to the members of AgentEnvironment by position, so a change to that
  // order must be made here as well.
  return {Paths::home(),           Paths::configHome(), std::move(applications),  Settings::standard(),
          agent::executablePath(), std::move(shell),    agent::serverVariables()};
}

namespace agent {

const std::array<AgentKind, 7>& allKinds() {
  // Static storage keeps the returned reference valid after the call.
  static constexpr std::array<AgentKind, 7> kinds = {AgentKind::claudeCode, AgentKind::codex,    AgentKind::claudeDesktop,
                                                     AgentKind::cursor,     AgentKind::vscode,   AgentKind::windsurf,
                                                     AgentKind::gemini};
  return kinds;
}

std::string_view rawValue(AgentKind kind) { return info(kind).raw; }

// The match is exact, letter case included; an unknown text gives nothing.
std::optional<AgentKind> kindFromRawValue(std::string_view raw) {
  for (const auto& entry : kKinds)
    if (entry.raw == raw) return entry.kind;
  return std::nullopt;
}

std::string_view displayName(AgentKind kind) { return info(kind).displayName; }
std::string_view kindLine(AgentKind kind) { return info(kind).kindLine; }

std::string logoName(AgentKind kind) { return "agent-" + std::string(rawValue(kind)); }

bool logoIsTemplate(AgentKind kind) {
  return kind == AgentKind::codex || kind == AgentKind::cursor || kind == AgentKind::windsurf;
}

std::filesystem::path settingsFileURL(AgentKind kind, const AgentEnvironment& environment) {
  const auto& entry = info(kind);
  // The table's paths are relative, so they are added below the chosen folder; an absolute one
  // would replace it. With a home of /h, Codex gives /h/.codex/config.toml.
  return (entry.inConfigHome ? environment.configHome : environment.home) / entry.settingsFile;
}

std::filesystem::path backupFileURL(AgentKind kind, const AgentEnvironment& environment) {
  auto path = settingsFileURL(kind, environment);
  // Adds to the file name without a separator, giving /h/.cursor/mcp.json.quillmere-backup beside
  // the original.
  path += ".quillmere-backup";
  return path;
}

// Both the reading of a registration and the snippet take the name from here, so a pasted snippet
// is found again.
std::string_view serversMember(AgentKind kind) { return kind == AgentKind::vscode ? "servers" : "mcpServers"; }

bool isInstalled(AgentKind kind, const AgentEnvironment& environment) {
  const auto& entry = info(kind);
  // This settings file lies directly in the home folder, so the test for the parent folder at the
  // end would succeed for everyone. The file or the agent's own folder is looked for instead.
  if (kind == AgentKind::claudeCode) return pathExists(environment.home / ".claude.json") || pathExists(environment.home / ".claude");
  if (!entry.desktopEntry.empty()) {
    // One matching desktop entry is enough. When none is found the settings folder still decides,
    // so an editor installed without an entry counts once its folder exists.
    for (const auto& folder : environment.applicationFolders)
      if (pathExists(folder / entry.desktopEntry)) return true;
  }
  return pathExists(settingsFileURL(kind, environment).parent_path());
}

AgentRegistration readJSONRegistration(std::string_view text, std::string_view servers, std::string_view executable) {
  EntryReader reader(servers);
  // The parse must come first, since it fills in the flags tested after it. Broken JSON, or a
  // wrong type at one of the three levels, gives the default registration.
  if (!nlohmann::json::sax_parse(text, &reader) || !reader.topIsObject || !reader.serversIsObject ||
      !reader.entryIsObject)
    return {};
  if (reader.command == executable) return {AgentRegistration::State::thisCopy, {}};
  // An entry without a command string also ends here, with an empty command.
  return {AgentRegistration::State::otherCopy, reader.command};
}

AgentRegistration readCodexRegistration(std::string_view text, std::string_view executable) {
  constexpr std::string_view header = "[mcp_servers.quillmere]";
  size_t found = text.find(header);
  if (found == std::string_view::npos) return {};
  std::string_view table = text.substr(found + header.size());
  // The table runs up to the next line that begins with "[". The line feed is part of the search
  // so that the bracket in args = ["--mcp"] does not cut it short.
  if (size_t next = table.find("\n["); next != std::string_view::npos) table = table.substr(0, next);
  while (!table.empty()) {
    size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    // Steps to the next line before this one is judged, so the continue below can't repeat it.
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    if (line.empty() || !trimmed(line).starts_with("command")) continue;
    size_t first = line.find('"');
    size_t last = line.rfind('"');
    if (first == std::string_view::npos || first == last) break;
    // The path as Codex reads it; a string TOML would refuse stays as written.
    auto value = basicStringValue(line.substr(first + 1));
    // The raw text lies between the first and the last quote of the line. For "/opt/\q" the escape
    // is unknown, so the value stays /opt/\q with its backslash.
    if (!value) value = std::string(line.substr(first + 1, last - first - 1));
    if (*value == executable) break;
    return {AgentRegistration::State::otherCopy, std::move(*value)};
  }
  return {AgentRegistration::State::thisCopy, {}};
}

AgentRegistration registration(AgentKind kind, const AgentEnvironment& environment) {
  if (kind == AgentKind::claudeCode) {
    // A stored path settles the answer without opening the settings file; only when there is none
    // does Claude Code go on to the file like the other kinds.
    if (auto stored = environment.settings.string(kClaudeCodeSetting)) {
      if (*stored == environment.executablePath) return {AgentRegistration::State::thisCopy, {}};
      return {AgentRegistration::State::otherCopy, *stored};
    }
  }
  auto file = readFileBytes(settingsFileURL(kind, environment));
  // A missing file and an unreadable one both give the default registration here; the difference
  // readFileBytes reports is not passed on.
  if (file.outcome != FileBytes::Outcome::read) return {};
  if (kind == AgentKind::codex) {
    // The JSON parser refuses ill-formed UTF-8 in strings itself, but the line scan would not
    // notice it, so it is checked first.
    if (!Unicode::isValidUTF8(file.bytes)) return {};
    return readCodexRegistration(file.bytes, environment.executablePath);
  }
  return readJSONRegistration(file.bytes, serversMember(kind), environment.executablePath);
}

bool isExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  // Folders usually carry the execute permission too, so access alone would accept them. Links are
  // followed, and a link to a program counts.
  return path.is_absolute() && std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::string executablePath() {
  std::error_code error;
  auto link = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || link.empty()) return QUILLMERE_INSTALLED_EXECUTABLE;
  // Once an upgrade has replaced or removed the running program's file, the
  // link reads "<path> (deleted)". The path is ours again only when a program
  // is there and it is the one this process was started as.
  constexpr std::string_view kDeleted = " (deleted)";
  const std::string text = link.string();
  // A program may really have a name that ends this way. If the path still leads to the running
  // file, it is right as it stands.
  if (!text.ends_with(kDeleted) || std::filesystem::equivalent(link, "/proc/self/exe", error)) return text;
  // Cuts the ten added characters: "/usr/bin/quillmere (deleted)" becomes "/usr/bin/quillmere".
  const std::filesystem::path stripped = text.substr(0, text.size() - kDeleted.size());
  auto started = startedAs();
  // equivalent compares the files and not the spelling of their paths, so a start through a
  // symbolic link matches the program it leads to.
  if (started && isExecutableFile(stripped) && std::filesystem::equivalent(*started, stripped, error))
    return stripped.string();
  return text;  // names no program: set-up refuses it
}

std::string shellQuoted(std::string_view path) {
  // An explicit list of characters that need no quoting in a shell. Others, "=" and "~" among
  // them, cause the whole word to be quoted.
  auto plain = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '/' || c == '-';
  };
  bool quote = false;
  for (char c : path) quote = quote || !plain(c);
  if (!quote) return std::string(path);
  std::string word = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped quote
  // and opens it again: it's becomes 'it'\''s'.
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Prepares a path for a double-quoted string in JSON or TOML. Backslashes are doubled first and
// quotes escaped second; the other way round, the backslashes added for quotes would be doubled
// too. The text a"b\c becomes a\"b\\c.
std::string escaped(std::string_view path) {
  std::string text;
  for (char c : path) {
    if (c == '\\') text += '\\';
    text += c;
  }
  std::string result;
  for (char c : text) {
    if (c == '"') result += '\\';
    result += c;
  }
  return result;
}

ServerVariables serverVariables() {
  ServerVariables variables;
  // A relative, empty or unset value is left out; the fixed order of the names keeps the generated
  // text the same from call to call.
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    if (const char* value = std::getenv(name); value && value[0] == '/') variables.emplace_back(name, value);
  }
  return variables;
}

std::optional<std::string> commandLine(AgentKind kind, std::string_view executable, const ServerVariables& variables) {
  const std::string quoted = shellQuoted(executable);
  // Each variable after an option word of its own, always followed by another
  // option or "--": some of these tools let the option take several values,
  // up to the next word that starts with a dash.
  auto options = [&](std::string_view option) {
    // Each piece brings its own leading space, so an empty list adds nothing and leaves no double
    // space. A variable is quoted together with its name, as in -e 'XDG_DATA_HOME=/d', because "="
    // is not a plain character.
    std::string words;
    for (const auto& [name, value] : variables)
      words += " " + std::string(option) + " " + shellQuoted(name + "=" + value);
    return words;
  };
  switch (kind) {
    case AgentKind::claudeCode:
      // With no variables and a plain path this gives: claude mcp add --scope user quillmere --
      // /usr/bin/quillmere --mcp. The "--" keeps the last --mcp from being read as an option of
      // the tool itself.
      return "claude mcp add" + options("-e") + " --scope user quillmere -- " + quoted + " --mcp";
    case AgentKind::codex: return "codex mcp add quillmere" + options("--env") + " -- " + quoted + " --mcp";
    case AgentKind::gemini: return "gemini mcp add" + options("-e") + " --scope user quillmere " + quoted + " --mcp";
    // The remaining kinds have no command here; configurationSnippet covers them.
    default: return std::nullopt;
  }
}

std::string configurationSnippet(AgentKind kind, std::string_view executable, const ServerVariables& variables) {
  const std::string path = escaped(executable);
  if (kind == AgentKind::codex) {
    // The header must stay exactly what readCodexRegistration searches for, and basicStringValue
    // undoes the escaping when the path is read back.
    std::string table = "[mcp_servers.quillmere]\ncommand = \"" + path + "\"\nargs = [\"--mcp\"]";
    if (variables.empty()) return table;
    // An inline table keeps the variables on one line inside the same table, as in env = {
    // XDG_DATA_HOME = "/d" }. A header of its own would start a new table.
    table += "\nenv = { ";
    for (size_t i = 0; i < variables.size(); ++i)
      table += (i ? ", " : "") + variables[i].first + " = \"" + escaped(variables[i].second) + "\"";
    return table + " }";
  }
  std::string snippet = "{\n  \"" + std::string(serversMember(kind)) + "\": {\n    \"quillmere\": {\n";
  if (kind == AgentKind::vscode) snippet += "      \"type\": \"stdio\",\n";
  // Ends without a comma, because JSON allows none before a closing brace; the env member brings
  // its own when there are variables.
  snippet += "      \"command\": \"" + path + "\",\n      \"args\": [\"--mcp\"]";
  if (!variables.empty()) {
    snippet += ",\n      \"env\": {";
    // The comma goes before each variable but the first, which again leaves none at the end.
    for (size_t i = 0; i < variables.size(); ++i)
      snippet += std::string(i ? "," : "") + "\n        \"" + escaped(variables[i].first) + "\": \"" +
                 escaped(variables[i].second) + "\"";
    snippet += "\n      }";
  }
  // Closes the entry, the servers object and the outer object, in that order.
  return snippet + "\n    }\n  }\n}";
}

}  // namespace agent
}  // namespace quillmere
