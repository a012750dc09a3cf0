/*
 * Edits agents' settings so that they start this program as a server, or stop doing so. install
 * and uninstall hand the work to the executor and report through a Completion; for claudeCode they
 * run shell commands first and turn to the file functions only when the command reports failure.
 * The file functions read, check, back up, edit in memory and then write, in that order, so a
 * refused file costs neither its content nor the earlier backup. JSON is edited as an ordered
 * tree, the codex file as lines of text. Failures travel as exceptions until they are turned into
 * text for the Completion.
 */
#include "agent/AgentSetup.h"

#include <unistd.h>

#include <cerrno>

#include <nlohmann/json.hpp>

#include "agent/AgentFiles.h"
#include "agent/LoginShell.h"
#include "base/Unicode.h"
#include "platform/AtomicFile.h"

namespace quillmere::agent {
namespace {

using OrderedJSON = nlohmann::ordered_json;

// Deeper settings than this are refused rather than rewritten: printing and
// copying the library's values recurse, and no agent's settings nest so far.
constexpr int kDeepestNesting = 256;

constexpr std::string_view kNoProgramText =
    "Quillmere can't find its own program file (it may have been updated or moved), so nothing was set up. Quit "
    "and reopen Quillmere, then try again.";

std::string unreadableText(AgentKind kind) {
  return std::string(displayName(kind)) +
         "'s settings file has comments or isn't plain JSON, so Quillmere left it alone. Copy the setup below into "
         "it instead.";
}

// Absent when the text is too deep, or not JSON and `strict` is off; with
// `strict` on, text that is not JSON throws the parser's error.
std::optional<OrderedJSON> parseSettings(const std::string& text, bool strict = false) {
  bool tooDeep = false;
  // The parser calls this for each value, and returning false discards that value, so nothing
  // below the limit is built. The flag stays set, which rejects all that follows as well.
  auto limitDepth = [&](int depth, OrderedJSON::parse_event_t, OrderedJSON&) {
    if (depth > kDeepestNesting) tooDeep = true;
    return !tooDeep;
  };
  // With strict on, malformed text throws here, before the depth result is looked at.
  auto parsed = OrderedJSON::parse(text, limitDepth, /*allow_exceptions=*/strict);
  if (tooDeep || parsed.is_discarded()) return std::nullopt;
  return parsed;
}

// Pretty-printed, "/" left as it is, non-ASCII text kept as UTF-8.
std::string serialised(const OrderedJSON& settings) { return settings.dump(2) + "\n"; }

void createFolderOf(const std::filesystem::path& file) { std::filesystem::create_directories(file.parent_path()); }

// Builds the value stored under kServerName. Members print in the order they are added, and "env"
// is left out altogether when there are no variables to pass.
OrderedJSON entry(AgentKind kind, const AgentEnvironment& environment) {
  OrderedJSON server = OrderedJSON::object();
  if (kind == AgentKind::vscode) server["type"] = "stdio";
  server["command"] = environment.executablePath;
  server["args"] = OrderedJSON::array({"--mcp"});
  if (!environment.serverVariables.empty()) {
    OrderedJSON variables = OrderedJSON::object();
    for (const auto& [name, value] : environment.serverVariables) variables[name] = value;
    server["env"] = std::move(variables);
  }
  return server;
}

[[noreturn]] void notUTF8(const std::filesystem::path& file) {
  throw std::filesystem::filesystem_error("the settings file isn't UTF-8 text", file,
                                          std::error_code(EILSEQ, std::generic_category()));
}

// Runs `work` and reports its end.
void finish(const std::function<void()>& work, const Completion& done) {
  try {
    work();
  } catch (const std::exception& error) {
    done(describe(error));
    return;
  }
  // Outside the try on purpose: if done threw inside it, the handler would call done a second
  // time.
  done(std::nullopt);
}

}  // namespace

std::string describe(const std::exception& error) { return error.what(); }

void backUpSettingsFile(AgentKind kind, const AgentEnvironment& environment) {
  const auto backup = backupFileURL(kind, environment);
  ::unlink(backup.c_str());  // usually there is none; a folder there stays and stops the copy
  // copy_file with its default options refuses an existing target, which is why the previous
  // backup has to go first.
  std::filesystem::copy_file(settingsFileURL(kind, environment), backup);
}

void writeSettingsFile(AgentKind kind, const AgentEnvironment& environment) {
  const auto file = settingsFileURL(kind, environment);
  createFolderOf(file);
  // writeCodexTable makes no folder itself, so this comes after createFolderOf.
  if (kind == AgentKind::codex) return writeCodexTable(environment);

  // Stays an empty object when the file is missing or empty; there is then nothing to back up
  // either.
  OrderedJSON settings = OrderedJSON::object();
  auto existing = readFileBytes(file);
  if (existing.outcome == FileBytes::Outcome::failed) existing.raise(file);
  if (existing.outcome == FileBytes::Outcome::read && !existing.bytes.empty()) {
    auto parsed = parseSettings(existing.bytes);
    // Valid JSON of another shape, such as [1], is refused too, since it has no members to add to.
    if (!parsed || !parsed->is_object()) throw SetupError(unreadableText(kind));
    settings = std::move(*parsed);
    backUpSettingsFile(kind, environment);
  }
  const std::string member(serversMember(kind));
  OrderedJSON servers = OrderedJSON::object();
  // Taking over the object already there keeps the other servers and their order. Setting up twice
  // overwrites the one entry rather than adding another.
  if (auto found = settings.find(member); found != settings.end() && found->is_object()) servers = std::move(*found);
  servers[std::string(kServerName)] = entry(kind, environment);
  settings[member] = std::move(servers);
  AtomicFile::write(file, serialised(settings));
}

void writeCodexTable(const AgentEnvironment& environment) {
  const auto file = settingsFileURL(AgentKind::codex, environment);
  auto existing = readFileBytes(file);
  if (existing.outcome == FileBytes::Outcome::failed) existing.raise(file);
  std::string text = std::move(existing.bytes);
  if (!Unicode::isValidUTF8(text)) notUTF8(file);
  if (!text.empty()) backUpSettingsFile(AgentKind::codex, environment);
  // The old tables must go before the new one is added, because TOML forbids defining a table
  // twice.
  text = removingServerTables(text);
  // Leaves one blank line before the new table: both "a = 1" and "a = 1\n" become "a = 1\n\n". The
  // table goes last because a TOML header claims every key after it, up to the next header.
  if (!text.empty()) {
    if (text.back() != '\n') text += '\n';
    text += '\n';
  }
  text += configurationSnippet(AgentKind::codex, environment.executablePath, environment.serverVariables) + "\n";
  AtomicFile::write(file, text);
}

void removeFromSettingsFile(AgentKind kind, const AgentEnvironment& environment) {
  const auto file = settingsFileURL(kind, environment);
  auto existing = readFileBytes(file);
  if (existing.outcome != FileBytes::Outcome::read) return;
  if (kind == AgentKind::codex) {
    if (!Unicode::isValidUTF8(existing.bytes)) return;
    backUpSettingsFile(kind, environment);
    AtomicFile::write(file, removingServerTables(existing.bytes));
    return;
  }
  auto parsed = parseSettings(existing.bytes, /*strict=*/true);
  if (!parsed) throw SetupError(unreadableText(kind));  // JSON, but nested too deep
  const std::string member(serversMember(kind));
  if (!parsed->is_object()) return;
  auto servers = parsed->find(member);
  // With no servers object there is nothing to remove, so neither the file nor its backup is
  // touched.
  if (servers == parsed->end() || !servers->is_object()) return;
  backUpSettingsFile(kind, environment);
  // servers points into *parsed, so this changes the tree that is written next.
  servers->erase(std::string(kServerName));
  AtomicFile::write(file, serialised(*parsed));
}

// Copies line by line, with each header deciding whether the lines after it are kept. "a =
// 1\n[mcp_servers.quillmere]\ncommand = 1\n[b]\n" gives "a = 1\n[b]\n".
std::string removingServerTables(std::string_view toml) {
  std::string kept;
  bool dropping = false;
  // Tells "nothing kept yet" from "an empty line kept"; testing kept.empty() instead would lose a
  // leading blank line.
  bool first = true;
  for (size_t start = 0;;) {
    size_t end = toml.find('\n', start);
    std::string_view line = toml.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    size_t open = line.find_first_not_of(" \t");
    std::string_view header = open == std::string_view::npos ? std::string_view() : line.substr(open);
    if (header.starts_with("[")) {
      // The closing bracket or dot is part of the match, so a table like [mcp_servers.quillmere2]
      // stays.
      dropping = header.starts_with("[mcp_servers.quillmere]") || header.starts_with("[mcp_servers.quillmere.");
    }
    if (!dropping) {
      // The line feed goes before a line, not after it, so a text without a final one doesn't gain
      // it.
      if (!first) kept += '\n';
      kept += line;
      first = false;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (kept.size() >= 2 && kept.ends_with("\n\n")) kept.pop_back();
  return kept;
}

void install(AgentKind kind, const AgentEnvironment& environment, const Executor& executor, Completion done) {
  // An agent would start whatever the command names, or fail to start it
  // without a word to the user: only a program that is there is registered.
  if (!isExecutableFile(environment.executablePath)) {
    // Even this refusal goes through the executor, so done keeps to its promised thread.
    executor([done = std::move(done)](std::stop_token) { done(std::string(kNoProgramText)); });
    return;
  }
  if (kind != AgentKind::claudeCode) {
    // Captures copies, since the work may run after the caller's environment is gone.
    executor([kind, environment, done = std::move(done)](std::stop_token) {
      finish([&] { writeSettingsFile(kind, environment); }, done);
    });
    return;
  }
  auto add = *commandLine(kind, environment.executablePath, environment.serverVariables);
  // Removes any earlier registration, then adds the new one. The result of the removal is ignored;
  // only the add decides what follows.
  runInShell(environment.loginShell, std::string(kClaudeRemoveCommand), executor,
             [environment, executor, add, done = std::move(done)](bool) mutable {
               runInShell(environment.loginShell, add, executor,
                          [environment, executor, done = std::move(done)](bool added) mutable {
                            executor([environment, added, done = std::move(done)](std::stop_token) {
                              finish(
                                  [&] {
                                    Settings settings = environment.settings;
                                    if (added) {
                                      settings.set(kClaudeCodeSetting, environment.executablePath);
                                    } else {
                                      // The setting is dropped before the file is written, so it
                                      // stays gone even if the write fails.
                                      settings.remove(kClaudeCodeSetting);
                                      writeSettingsFile(AgentKind::claudeCode, environment);
                                    }
                                  },
                                  done);
                            });
                          });
             });
}

void uninstall(AgentKind kind, const AgentEnvironment& environment, const Executor& executor, Completion done) {
  if (kind != AgentKind::claudeCode) {
    executor([kind, environment, done = std::move(done)](std::stop_token) {
      finish([&] { removeFromSettingsFile(kind, environment); }, done);
    });
    return;
  }
  executor([environment, executor, done = std::move(done)](std::stop_token) mutable {
    // finish doesn't fit here: it would report success while the shell command is still to come. A
    // failure ends the removal before the shell is started.
    try {
      Settings settings = environment.settings;
      settings.remove(kClaudeCodeSetting);
    } catch (const std::exception& error) {
      done(describe(error));
      return;
    }
    runInShell(environment.loginShell, std::string(kClaudeRemoveCommand), executor,
               [environment, executor, done = std::move(done)](bool removed) mutable {
                 if (removed) return done(std::nullopt);
                 // The command reported failure, so the entry is taken out of the settings file
                 // directly, and that result is the one reported.
                 executor([environment, done = std::move(done)](std::stop_token) {
                   finish([&] { removeFromSettingsFile(AgentKind::claudeCode, environment); }, done);
                 });
               });
  });
}

}  // namespace quillmere::agent
