/*
 * Checks how Quillmere's own MCP server entry gets into and out of the coding agents' settings
 * files, comparing the exact bytes left in the file and in its backup. Each test works in a
 * temporary AgentHome, which supplies the environment and the paths of both files. The first tests
 * call the reading and writing functions directly, and failureOf turns a thrown error into the
 * text to compare. The later ones go through agent::install and agent::uninstall, which report by
 * callback, so threadExecutor runs their work and await turns the callback back into a value. The
 * ClaudeTool fixture covers the agent that is set up through a command-line tool first and through
 * its file only when that fails.
 */
#include "agent/AgentSetup.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "agent/AgentTesting.h"

namespace quillmere {
namespace {

using testing::AgentHome;
using testing::fileText;
using testing::writeFile;

// Nothing is created at this path. The functions that write settings files take it as plain text,
// while agent::install refuses a command that is no program, so tests of install use
// AgentHome::WithProgram instead.
constexpr const char* kPath = "/opt/quillmere/bin/quillmere";

// What set-up writes when there is nothing to merge with: two-space indents, each member on its
// own line, a line feed at the end. The opening "{\n" is two characters, which JSONEdgeCases cuts
// off with substr(2) to put another member in front.
const std::string kEntryFile =
    "{\n  \"mcpServers\": {\n    \"quillmere\": {\n      \"command\": \"/opt/quillmere/bin/quillmere\",\n"
    "      \"args\": [\n        \"--mcp\"\n      ]\n    }\n  }\n}\n";
// Begins at the apostrophe so that a test can put the agent's display name before it, as in
// "Windsurf" + kUnreadableTail.
const std::string kUnreadableTail =
    "'s settings file has comments or isn't plain JSON, so Quillmere left it alone. Copy the setup below into it instead.";
// The Codex table without the blank line that parts it from earlier text. Expected values add that
// "\n" themselves, because a file holding only this table starts with it directly.
const std::string kCodexTable = "[mcp_servers.quillmere]\ncommand = \"/opt/quillmere/bin/quillmere\"\nargs = [\"--mcp\"]\n";

// The failure text of an operation, "" on success.
std::string failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const std::exception& error) {
    return agent::describe(error);
  }
  return "";
}

TEST(AgentSetup, FreshFilesPerAgent) {
  AgentHome home(kPath);
  for (AgentKind kind : {AgentKind::claudeCode, AgentKind::claudeDesktop, AgentKind::cursor, AgentKind::windsurf,
                         AgentKind::gemini}) {
    agent::writeSettingsFile(kind, home.environment());
    EXPECT_EQ(fileText(home.file(kind)), kEntryFile) << agent::rawValue(kind);
    // There was no file before the write, so there are no earlier bytes to back up.
    EXPECT_FALSE(std::filesystem::exists(home.backup(kind)));
    EXPECT_EQ(agent::registration(kind, home.environment()).state, AgentRegistration::State::thisCopy);
  }
  // VS Code is kept out of the loop because its format differs: the servers sit under "servers"
  // instead of "mcpServers", and the entry carries a "type".
  agent::writeSettingsFile(AgentKind::vscode, home.environment());
  EXPECT_EQ(fileText(home.file(AgentKind::vscode)),
            "{\n  \"servers\": {\n    \"quillmere\": {\n      \"type\": \"stdio\",\n"
            "      \"command\": \"/opt/quillmere/bin/quillmere\",\n      \"args\": [\n        \"--mcp\"\n      ]\n    }\n  }\n}\n");
  agent::writeSettingsFile(AgentKind::codex, home.environment());
  EXPECT_EQ(fileText(home.file(AgentKind::codex)), kCodexTable);
  // Asked again once the whole set is written into one home, so an agent whose write disturbed
  // another agent's file would show here.
  for (AgentKind kind : agent::allKinds())
    EXPECT_EQ(agent::registration(kind, home.environment()).state, AgentRegistration::State::thisCopy);
}

TEST(AgentSetup, MergesKeepingOrderAndOtherMembers) {
  AgentHome home(kPath);
  // Our stale entry stands between two others and has an "env" that set-up does not write. The
  // expected text shows the entry replaced whole, so "env" is gone rather than merged, and in its
  // old place, still before "zeta". The numbers 1, 2.5 and -3 must come back in the same form.
  const std::string before =
      "{\"theme\":\"dark\",\"mcpServers\":{\"github\":{\"command\":\"gh\",\"env\":{\"URL\":\"https://x/y\"}},"
      "\"quillmere\":{\"command\":\"/old/quillmere\",\"args\":[\"--old\"],\"env\":{\"A\":\"1\"}},\"zeta\":{}},"
      "\"accent\":\"caf\u00E9\",\"numbers\":[1,2.5,-3]}";
  writeFile(home.file(AgentKind::cursor), before);
  agent::writeSettingsFile(AgentKind::cursor, home.environment());
  EXPECT_EQ(fileText(home.file(AgentKind::cursor)),
            "{\n  \"theme\": \"dark\",\n  \"mcpServers\": {\n    \"github\": {\n      \"command\": \"gh\",\n"
            "      \"env\": {\n        \"URL\": \"https://x/y\"\n      }\n    },\n"
            "    \"quillmere\": {\n      \"command\": \"/opt/quillmere/bin/quillmere\",\n      \"args\": [\n"
            "        \"--mcp\"\n      ]\n    },\n    \"zeta\": {}\n  },\n  \"accent\": \"caf\u00E9\",\n"
            "  \"numbers\": [\n    1,\n    2.5,\n    -3\n  ]\n}\n");
  // The backup is compared with the compact input, so it has to be a copy of the bytes and not a
  // reformatted dump.
  EXPECT_EQ(fileText(home.backup(AgentKind::cursor)), before);

  agent::removeFromSettingsFile(AgentKind::cursor, home.environment());
  // ordered_json keeps members in file order. Plain nlohmann::json sorts its keys, and the dump
  // below could then not show that "theme" still comes first.
  auto after = nlohmann::ordered_json::parse(fileText(home.file(AgentKind::cursor)));
  EXPECT_EQ(after.dump(), "{\"theme\":\"dark\",\"mcpServers\":{\"github\":{\"command\":\"gh\",\"env\":{\"URL\":\"https://x/y\"}},"
                          "\"zeta\":{}},\"accent\":\"caf\u00E9\",\"numbers\":[1,2.5,-3]}");
}

TEST(AgentSetup, JSONEdgeCases) {
  struct Case {
    const char* what;
    std::string before;
    std::string expected;  // the file afterwards; "" when set-up must refuse
  };
  // The doubled backslashes leave the escapes in the JSON text itself. The second one is a
  // surrogate pair: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, so set-up must write a single
  // four-byte UTF-8 character for it.
  const std::string unicode = "{\"name\":\"\\u00e9\\ud83d\\ude00\"}";
  // An empty file counts as a new one, but white space alone is refused. A servers member of the
  // wrong type is replaced, whereas a top level of the wrong type is refused. The nesting case is
  // well-formed JSON, 300 arrays inside an object, and is refused for its depth alone. The last
  // case drops "{\n" from kEntryFile because "name" now opens the object and our servers follow
  // it.
  const Case cases[] = {
      {"empty file", "", kEntryFile},
      {"only white space", " \n", ""},
      {"byte-order mark", "\xEF\xBB\xBF{}", kEntryFile},
      {"mcpServers of another type is replaced", "{\"mcpServers\":[\"x\"]}", kEntryFile},
      {"mcpServers null", "{\"mcpServers\":null}", kEntryFile},
      {"comments", "{\n  // my servers\n  \"mcpServers\": {}\n}", ""},
      {"trailing comma", "{\"mcpServers\": {},}", ""},
      {"an array", "[]", ""},
      {"a string", "\"text\"", ""},
      {"not UTF-8", "{\"a\":\"\xFF\"}", ""},
      {"nested too deep", "{\"a\":" + std::string(300, '[') + std::string(300, ']') + "}", ""},
      {"escapes come out as UTF-8", unicode,
       "{\n  \"name\": \"\u00E9\U0001F600\",\n" + kEntryFile.substr(2)},
  };
  for (const auto& c : cases) {
    AgentHome home(kPath);
    auto file = home.file(AgentKind::windsurf);
    writeFile(file, c.before);
    // A backup with known text is planted first, so that one left alone can be told from one
    // overwritten. After a refusal it must still read "earlier backup"; after a change it must
    // hold the input.
    writeFile(home.backup(AgentKind::windsurf), "earlier backup");
    std::string failure = failureOf([&] { agent::writeSettingsFile(AgentKind::windsurf, home.environment()); });
    if (c.expected.empty()) {
      EXPECT_EQ(failure, "Windsurf" + kUnreadableTail) << c.what;
      EXPECT_EQ(fileText(file), c.before) << c.what;
      EXPECT_EQ(fileText(home.backup(AgentKind::windsurf)), "earlier backup") << c.what;
    } else {
      EXPECT_EQ(failure, "") << c.what;
      EXPECT_EQ(fileText(file), c.expected) << c.what;
      // An empty file has nothing worth keeping: the old backup stays.
      EXPECT_EQ(fileText(home.backup(AgentKind::windsurf)), c.before.empty() ? "earlier backup" : c.before) << c.what;
    }
  }
}

TEST(AgentSetup, RemovalFromJSON) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;    // the file afterwards
    bool failsWithParser; // the parser's error reaches the user
    bool backedUp;
  };
  // Removal is more lenient than set-up about shape: with no servers object to look in, it
  // succeeds and leaves the bytes and the backup alone. It is stricter about an empty file, which
  // set-up accepts and which here gives a parse error. If the servers object exists without our
  // entry, the file is still rewritten in the standard layout, and so a backup is made.
  const Case cases[] = {
      {"entry removed, empty servers kept", "{\"mcpServers\":{\"quillmere\":{}}}", "{\n  \"mcpServers\": {}\n}\n", false, true},
      {"no entry: rewritten unchanged", "{\"mcpServers\":{\"a\":1}}", "{\n  \"mcpServers\": {\n    \"a\": 1\n  }\n}\n", false, true},
      {"no servers: nothing to do", "{\"other\":1}", "{\"other\":1}", false, false},
      {"servers not an object: nothing to do", "{\"mcpServers\":3}", "{\"mcpServers\":3}", false, false},
      {"top level not an object", "[1]", "[1]", false, false},
      {"empty file", "", "", true, false},
      {"comments", "{/* x */}", "{/* x */}", true, false},
  };
  for (const auto& c : cases) {
    AgentHome home(kPath);
    auto file = home.file(AgentKind::gemini);
    writeFile(file, c.before);
    std::string failure = failureOf([&] { agent::removeFromSettingsFile(AgentKind::gemini, home.environment()); });
    if (c.failsWithParser) {
      // Only this fragment is looked for, since the rest of the message is the JSON library's own
      // wording with its position details.
      EXPECT_NE(failure.find("parse error"), std::string::npos) << c.what << ": " << failure;
    } else {
      EXPECT_EQ(failure, "") << c.what;
    }
    EXPECT_EQ(fileText(file), c.after) << c.what;
    EXPECT_EQ(std::filesystem::exists(home.backup(AgentKind::gemini)), c.backedUp) << c.what;
  }
  // With no settings file at all, removal succeeds and must not create one.
  AgentHome home(kPath);
  EXPECT_EQ(failureOf([&] { agent::removeFromSettingsFile(AgentKind::gemini, home.environment()); }), "");
  EXPECT_FALSE(std::filesystem::exists(home.file(AgentKind::gemini)));
}

TEST(AgentSetup, CodexTables) {
  struct Case {
    const char* what;
    std::string before;
    std::string afterSetUp;
    std::string afterRemoval;
  };
  // Set-up takes our tables out and appends a fresh one after exactly one blank line, so ours
  // moves to the end even from the middle. Our table runs from its header to the next header that
  // isn't ours, and [mcp_servers.quillmere.env] counts as ours while [mcp_servers.quillmere-old]
  // does not. Other lines keep their indents and CRLF endings. For "a = 1\n\n" followed by our
  // table, removal leaves "a = 1\n", and set-up then adds "\n" and the new table. Text without a
  // final line feed isn't given one by removal.
  const Case cases[] = {
      {"no file", "", kCodexTable, ""},
      {"other tables, ours and its sub-table in the middle",
       "model = \"o3\"\n\n[mcp_servers.quillmere]\ncommand = \"/old\"\n\n[mcp_servers.quillmere.env]\nA = \"1\"\n\n"
       "[mcp_servers.github]\ncommand = \"gh\"\n",
       "model = \"o3\"\n\n[mcp_servers.github]\ncommand = \"gh\"\n\n" + kCodexTable,
       "model = \"o3\"\n\n[mcp_servers.github]\ncommand = \"gh\"\n"},
      {"no line feed at the end", "model = \"o3\"", "model = \"o3\"\n\n" + kCodexTable, "model = \"o3\""},
      {"many line feeds at the end", "model = \"o3\"\n\n\n\n", "model = \"o3\"\n\n" + kCodexTable, "model = \"o3\"\n"},
      {"ours at the end", "a = 1\n\n[mcp_servers.quillmere]\ncommand = \"/old\"\n", "a = 1\n\n" + kCodexTable, "a = 1\n"},
      {"a similar name stays", "[mcp_servers.quillmere-old]\nx = 1\n",
       "[mcp_servers.quillmere-old]\nx = 1\n\n" + kCodexTable, "[mcp_servers.quillmere-old]\nx = 1\n"},
      {"indented headers", "  [mcp_servers.quillmere]\ncommand = \"/old\"\n\t[other]\nb = 2\n",
       "\t[other]\nb = 2\n\n" + kCodexTable, "\t[other]\nb = 2\n"},
      {"CRLF lines", "a = 1\r\n[mcp_servers.quillmere]\r\ncommand = \"/old\"\r\n[b]\r\nc = 2\r\n",
       "a = 1\r\n[b]\r\nc = 2\r\n\n" + kCodexTable, "a = 1\r\n[b]\r\nc = 2\r\n"},
      {"only ours", "[mcp_servers.quillmere]\ncommand = \"/old\"\n", kCodexTable, ""},
  };
  for (const auto& c : cases) {
    AgentHome home(kPath);
    auto file = home.file(AgentKind::codex);
    // For the "no file" case the file stays absent during set-up. The write further down then
    // creates it empty, so the removal half of that case runs on an empty file.
    if (!c.before.empty()) writeFile(file, c.before);
    agent::writeSettingsFile(AgentKind::codex, home.environment());
    EXPECT_EQ(fileText(file), c.afterSetUp) << c.what;
    EXPECT_EQ(agent::registration(AgentKind::codex, home.environment()).state, AgentRegistration::State::thisCopy) << c.what;
    if (!c.before.empty()) {
      EXPECT_EQ(fileText(home.backup(AgentKind::codex)), c.before) << c.what;
    }
    // Puts the original text back, so that removal is tested on the same input as set-up and not
    // on set-up's output.
    writeFile(file, c.before);
    agent::removeFromSettingsFile(AgentKind::codex, home.environment());
    EXPECT_EQ(fileText(file), c.afterRemoval) << c.what;
    // The function that works on text alone must agree with what removal leaves in the file.
    EXPECT_EQ(agent::removingServerTables(c.before), c.afterRemoval) << c.what;
  }
}

TEST(AgentSetup, BackupHoldsTheBytesBeforeEachChange) {
  AgentHome home(kPath);
  auto file = home.file(AgentKind::gemini);
  const std::string first = "{\"theme\":\"GitHub\",\"mcpServers\":{}}";
  writeFile(file, first);
  agent::writeSettingsFile(AgentKind::gemini, home.environment());
  EXPECT_EQ(fileText(home.backup(AgentKind::gemini)), first);
  // Set-up's output is the state before the next change. After the removal the backup must equal
  // this and no longer `first`: there is one backup, replaced at each change.
  const std::string second = fileText(file);
  agent::removeFromSettingsFile(AgentKind::gemini, home.environment());
  EXPECT_EQ(fileText(home.backup(AgentKind::gemini)), second);
  // The backup keeps the file's permissions: settings may hold tokens.
  std::filesystem::permissions(file, std::filesystem::perms(0600));
  agent::writeSettingsFile(AgentKind::gemini, home.environment());
  // A backup from the earlier changes already exists at this point, so the check covers replacing
  // one, not only creating one. The settings file must keep its 0600 through the rewrite as well.
  EXPECT_EQ(std::filesystem::status(home.backup(AgentKind::gemini)).permissions(), std::filesystem::perms(0600));
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
}

TEST(AgentSetup, ABackupThatCannotBeMadeStopsTheChange) {
  for (AgentKind kind : {AgentKind::cursor, AgentKind::codex}) {
    AgentHome home(kPath);
    auto file = home.file(kind);
    // Neither text holds our entry, yet removal is expected to fail below just as set-up does. The
    // backup is thus required even when there turns out to be nothing to take out.
    const std::string before = kind == AgentKind::codex ? "a = 1\n" : "{\"mcpServers\":{\"a\":{}}}";
    writeFile(file, before);
    std::filesystem::create_directories(home.backup(kind));  // a folder where the backup goes
    EXPECT_NE(failureOf([&] { agent::writeSettingsFile(kind, home.environment()); }), "");
    EXPECT_EQ(fileText(file), before);
    EXPECT_NE(failureOf([&] { agent::removeFromSettingsFile(kind, home.environment()); }), "");
    EXPECT_EQ(fileText(file), before);
  }
}

TEST(AgentSetup, FilesThatCannotBeReadAreLeftAlone) {
  {
    AgentHome home(kPath);
    // Makes the settings path itself a folder with something in it; the check on "inside" shows
    // that it was not cleared away to make room for a file.
    std::filesystem::create_directories(home.file(AgentKind::cursor) / "inside");
    std::string failure = failureOf([&] { agent::writeSettingsFile(AgentKind::cursor, home.environment()); });
    EXPECT_NE(failure.find("Is a directory"), std::string::npos) << failure;
    EXPECT_TRUE(std::filesystem::exists(home.file(AgentKind::cursor) / "inside"));
    // A folder at this path is an error for set-up, but for removal it means there is nothing to
    // remove.
    EXPECT_EQ(failureOf([&] { agent::removeFromSettingsFile(AgentKind::cursor, home.environment()); }), "");
  }
  {
    AgentHome home(kPath);
    std::filesystem::create_directories(home.file(AgentKind::codex));
    EXPECT_NE(failureOf([&] { agent::writeSettingsFile(AgentKind::codex, home.environment()); }), "");
    EXPECT_TRUE(std::filesystem::is_directory(home.file(AgentKind::codex)));
  }
  {
    AgentHome home(kPath);
    // In UTF-8, 0xE9 starts a three-byte sequence, and the line feed after it cannot continue one,
    // so the text is invalid. Set-up reports that. Removal succeeds without touching the file,
    // even though our table is in it.
    const std::string latin1 = "# caf\xE9\n[mcp_servers.quillmere]\ncommand = \"/old\"\n";
    writeFile(home.file(AgentKind::codex), latin1);
    std::string failure = failureOf([&] { agent::writeSettingsFile(AgentKind::codex, home.environment()); });
    EXPECT_NE(failure, "");
    EXPECT_EQ(failureOf([&] { agent::removeFromSettingsFile(AgentKind::codex, home.environment()); }), "");
    EXPECT_EQ(fileText(home.file(AgentKind::codex)), latin1);
    EXPECT_FALSE(std::filesystem::exists(home.backup(AgentKind::codex)));
  }
  {
    // A folder that cannot be made: a file stands where it goes.
    AgentHome home(kPath);
    writeFile(home / ".gemini", "not a folder");
    EXPECT_NE(failureOf([&] { agent::writeSettingsFile(AgentKind::gemini, home.environment()); }), "");
    EXPECT_EQ(fileText(home / ".gemini"), "not a folder");
  }
}

TEST(AgentSetup, SymlinkedSettingsAreWrittenThrough) {
  AgentHome home(kPath);
  writeFile(home / "dotfiles/mcp.json", "{\"mcpServers\":{\"a\":{}}}");
  std::filesystem::create_directories(home / ".cursor");
  // The target is relative to the folder that holds the link, so from .cursor it leads to
  // dotfiles/mcp.json. The link has to survive the write: putting a new file in its place would
  // cut the settings off from the user's dotfiles.
  std::filesystem::create_symlink("../dotfiles/mcp.json", home.file(AgentKind::cursor));
  agent::writeSettingsFile(AgentKind::cursor, home.environment());
  EXPECT_TRUE(std::filesystem::is_symlink(home.file(AgentKind::cursor)));
  auto written = nlohmann::json::parse(fileText(home / "dotfiles/mcp.json"));
  EXPECT_TRUE(written["mcpServers"].contains("a"));
  EXPECT_EQ(written["mcpServers"]["quillmere"]["command"], kPath);
  // The backup holds the contents of the link's target from before the change, not another link to
  // it, which would now show the new text.
  EXPECT_EQ(fileText(home.backup(AgentKind::cursor)), "{\"mcpServers\":{\"a\":{}}}");
}

TEST(AgentSetup, QuotesInThePathStayOrdinaryJSON) {
  // Holds a space, double quotes and an apostrophe. The JSON is parsed and compared by value,
  // while the Codex text is compared literally: inside its double-quoted string the double quotes
  // need a backslash and the apostrophe does not.
  const std::string path = "/home/me/My \"Apps\"/it's/quillmere";
  AgentHome home(path);
  agent::writeSettingsFile(AgentKind::claudeDesktop, home.environment());
  auto written = nlohmann::json::parse(fileText(home.file(AgentKind::claudeDesktop)));
  EXPECT_EQ(written["mcpServers"]["quillmere"]["command"], path);
  // Reading the entry back has to undo the escaping, or the path would not match and the state
  // would not be thisCopy.
  EXPECT_EQ(agent::registration(AgentKind::claudeDesktop, home.environment()).state, AgentRegistration::State::thisCopy);
  agent::writeSettingsFile(AgentKind::codex, home.environment());
  EXPECT_EQ(fileText(home.file(AgentKind::codex)),
            "[mcp_servers.quillmere]\ncommand = \"/home/me/My \\\"Apps\\\"/it's/quillmere\"\nargs = [\"--mcp\"]\n");
}

TEST(AgentSetup, LargeSettingsKeepEveryMember) {
  AgentHome home(kPath);
  std::string big = "{";
  for (int i = 0; i < 10000; ++i)
    big += (i ? ",\"project-" : "\"project-") + std::to_string(i) + "\":{\"history\":\"" + std::string(1040, 'x') +
           "\",\"n\":" + std::to_string(i) + "}";
  big += "}";
  writeFile(home.file(AgentKind::claudeCode), big);
  // Guards the test's own premise. The 1040 filler characters in 10000 members give 10400000
  // bytes, just short of the 10485760 asked for; the keys and punctuation bring the total to about
  // 10.79 million.
  ASSERT_GT(std::filesystem::file_size(home.file(AgentKind::claudeCode)), 10u << 20);
  agent::writeSettingsFile(AgentKind::claudeCode, home.environment());
  auto written = nlohmann::ordered_json::parse(fileText(home.file(AgentKind::claudeCode)));
  // The 10000 projects plus the added "mcpServers".
  EXPECT_EQ(written.size(), 10001u);
  // Shows that file order was kept: had the keys been sorted, "mcpServers" would come before
  // "project-0".
  EXPECT_EQ(written.begin().key(), "project-0");
  EXPECT_EQ(written["project-9999"]["n"], 9999);
  EXPECT_EQ(written["mcpServers"]["quillmere"]["command"], kPath);
}

// ---- Set-up and removal as the pane runs them ----

agent::Executor threadExecutor() {
  // A default-constructed stop token has no stop state, so a stop can't be requested and the work
  // runs to its end. That suits these tests, which need the completion to arrive.
  return [](std::function<void(std::stop_token)> work) { std::thread(std::move(work), std::stop_token()).detach(); };
}

// Blocks until the operation started by `start` reports. The completion may run on another thread,
// hence the promise. An empty result means success, and a wait of more than 30 seconds gives the
// text "timed out", so a hanging operation fails the comparison instead of stalling the run.
std::optional<std::string> await(const std::function<void(agent::Completion)>& start) {
  std::promise<std::optional<std::string>> result;
  auto future = result.get_future();
  start([&result](std::optional<std::string> failure) { result.set_value(std::move(failure)); });
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return "timed out";
  return future.get();
}

TEST(AgentSetup, InstallAndUninstallOfFileAgents) {
  // WithProgram puts a real executable script at the registered path, without which install would
  // refuse.
  AgentHome home{AgentHome::WithProgram{}};
  EXPECT_EQ(await([&](auto done) { agent::install(AgentKind::vscode, home.environment(), threadExecutor(), done); }),
            std::nullopt);
  EXPECT_EQ(agent::registration(AgentKind::vscode, home.environment()).state, AgentRegistration::State::thisCopy);
  EXPECT_EQ(await([&](auto done) { agent::uninstall(AgentKind::vscode, home.environment(), threadExecutor(), done); }),
            std::nullopt);
  EXPECT_EQ(agent::registration(AgentKind::vscode, home.environment()).state, AgentRegistration::State::none);

  // The same refusal as in JSONEdgeCases, but here it must arrive as the completion's text and not
  // as an exception.
  writeFile(home.file(AgentKind::cursor), "// hand-written\n{}");
  EXPECT_EQ(await([&](auto done) { agent::install(AgentKind::cursor, home.environment(), threadExecutor(), done); }),
            "Cursor" + kUnreadableTail);
}

TEST(AgentSetup, SetUpRefusesACommandThatIsNoProgram) {
  struct Case {
    const char* what;
    std::string relativePath;  // below a temporary folder; "" for a relative path
    std::string content;       // empty: nothing there
    std::filesystem::perms mode;
  };
  // The second name is what Linux shows for /proc/self/exe once a running program's file is gone.
  // The trailing slash in "opt/quillmere/" makes the loop create a folder there. `mode` matters
  // only where there is content to write.
  const Case cases[] = {
      {"missing", "opt/quillmere", "", std::filesystem::perms(0755)},
      {"deleted while running", "opt/quillmere (deleted)", "", std::filesystem::perms(0755)},
      {"not executable", "opt/quillmere", "#!/bin/sh\n", std::filesystem::perms(0644)},
      {"a folder", "opt/quillmere/", "", std::filesystem::perms(0755)},
      {"relative", "", "", std::filesystem::perms(0755)},
  };
  for (const auto& c : cases) {
    testing::TempDir folder("quillmere-program");
    // An empty relativePath registers the bare word "quillmere", which is deliberately not joined
    // to the temporary folder.
    AgentHome home(c.relativePath.empty() ? std::string("quillmere") : (folder / c.relativePath).string());
    if (!c.content.empty()) {
      writeFile(home.program(), c.content);
      std::filesystem::permissions(home.program(), c.mode);
    } else if (c.relativePath.ends_with("/")) {
      std::filesystem::create_directories(home.program());
    }
    home.environment().loginShell = "/bin/false";  // Claude Code would fall back to its file
    for (AgentKind kind : {AgentKind::claudeCode, AgentKind::codex, AgentKind::cursor}) {
      auto failure = await([&](auto done) { agent::install(kind, home.environment(), threadExecutor(), done); });
      ASSERT_TRUE(failure) << c.what;
      EXPECT_TRUE(failure->starts_with("Quillmere can't find its own program file")) << c.what << ": " << *failure;
      // Together with the state check below, shows that the refusal comes before anything is
      // written. An agent that only reported the problem afterwards would leave a settings file
      // behind.
      EXPECT_FALSE(std::filesystem::exists(home.file(kind))) << c.what << ": " << agent::rawValue(kind);
      EXPECT_EQ(agent::registration(kind, home.environment()).state, AgentRegistration::State::none) << c.what;
    }
  }
}

// Claude Code's tool, stood in for by a script that the login shell finds
// through the profile in the temporary home. It writes each argument on a
// line of its own, and fails while the file "claude-fails" exists.
class ClaudeTool : public ::testing::Test {
 protected:
  void SetUp() override {
    environment().loginShell = "/bin/bash";
    // Set for the whole process because runInShell starts its child with this process's
    // environment. The login shell looks for .profile there, and the script uses $HOME to find its
    // log.
    setenv("HOME", home_.path().c_str(), 1);
    // The temporary tools folder goes in front of the search path, so the script is found before
    // another tool of the same name.
    writeFile(home_ / ".profile", "PATH=\"$HOME/tools:$PATH\"\n");
  }
  void TearDown() override {
    // setenv affects the whole process, so the earlier value is put back for the tests that run
    // afterwards.
    if (savedHome_) setenv("HOME", savedHome_->c_str(), 1);
  }
  void installTool() {
    // The call is logged before the check for "claude-fails", so failing calls are recorded too. A
    // closing "--" line marks the end of each call.
    writeFile(home_ / "tools/claude",
              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$HOME/claude-calls\"\n"
              "echo -- >> \"$HOME/claude-calls\"\n[ -e \"$HOME/claude-fails\" ] && exit 1\nexit 0\n");
    std::filesystem::permissions(home_ / "tools/claude", std::filesystem::perms(0755));
  }
  AgentEnvironment& environment() { return home_.environment(); }
  std::string calls() { return fileText(home_ / "claude-calls"); }
  std::optional<std::string> install() {
    return await([&](auto done) { agent::install(AgentKind::claudeCode, environment(), threadExecutor(), done); });
  }
  std::optional<std::string> uninstall() {
    return await([&](auto done) { agent::uninstall(AgentKind::claudeCode, environment(), threadExecutor(), done); });
  }

  // Read while the fixture is being constructed, which comes before SetUp points HOME at the
  // temporary folder.
  std::optional<std::string> savedHome_ = getenv("HOME") ? std::optional<std::string>(getenv("HOME")) : std::nullopt;
  // A program path with a space and both kinds of quotes has to pass through a shell command line,
  // so faulty quoting would show up in the logged arguments.
  AgentHome home_{AgentHome::WithProgram{"My \"Apps\"/it's/quillmere"}};
};

TEST_F(ClaudeTool, SetUpThroughTheToolStoresThePath) {
  installTool();
  writeFile(home_.file(AgentKind::claudeCode), "{\"numStartups\":3}");
  EXPECT_EQ(install(), std::nullopt);
  // Two calls, the removal before the addition. In the second, the "--" after "quillmere" is an
  // argument that parts the tool's options from the command to register; the last "--" is the
  // script's end mark.
  EXPECT_EQ(calls(),
            "mcp\nremove\n--scope\nuser\nquillmere\n--\n"
            "mcp\nadd\n--scope\nuser\nquillmere\n--\n" + home_.program() + "\n--mcp\n--\n");
  EXPECT_EQ(environment().settings.string("agentSetUp.claudeCode"), home_.program());
  EXPECT_EQ(fileText(home_.file(AgentKind::claudeCode)), "{\"numStartups\":3}");
  // The script leaves the settings file alone, and that file holds no entry, so this answer can
  // only rest on the path stored in Quillmere's settings.
  EXPECT_EQ(agent::registration(AgentKind::claudeCode, environment()).state, AgentRegistration::State::thisCopy);

  EXPECT_EQ(uninstall(), std::nullopt);
  EXPECT_FALSE(environment().settings.string("agentSetUp.claudeCode"));
  EXPECT_EQ(fileText(home_.file(AgentKind::claudeCode)), "{\"numStartups\":3}");  // the tool did it
  EXPECT_TRUE(calls().ends_with("--\nmcp\nremove\n--scope\nuser\nquillmere\n--\n"));
}

TEST_F(ClaudeTool, FailingOrMissingToolFallsBackToTheFile) {
  // The missing tool has to come first, because installTool is not undone between the two passes.
  for (bool missing : {true, false}) {
    if (!missing) {
      installTool();
      writeFile(home_ / "claude-fails", "");
    }
    // Stands for an earlier set-up through the tool. Once the fallback has put the entry in the
    // file, this stored path must be cleared, or it would go on naming the old program.
    environment().settings.set("agentSetUp.claudeCode", "/old/quillmere");
    writeFile(home_.file(AgentKind::claudeCode), "{\"numStartups\":3}");
    EXPECT_EQ(install(), std::nullopt);
    EXPECT_FALSE(environment().settings.string("agentSetUp.claudeCode")) << missing;
    auto written = nlohmann::json::parse(fileText(home_.file(AgentKind::claudeCode)));
    EXPECT_EQ(written["numStartups"], 3);
    EXPECT_EQ(written["mcpServers"]["quillmere"]["command"], home_.program());
    EXPECT_EQ(agent::registration(AgentKind::claudeCode, environment()).state, AgentRegistration::State::thisCopy);

    EXPECT_EQ(uninstall(), std::nullopt);
    written = nlohmann::json::parse(fileText(home_.file(AgentKind::claudeCode)));
    // Uninstalling takes the same fallback: with no working tool, the entry is removed from the
    // file directly.
    EXPECT_FALSE(written["mcpServers"].contains("quillmere")) << missing;
    EXPECT_EQ(agent::registration(AgentKind::claudeCode, environment()).state, AgentRegistration::State::none);
  }
}

TEST_F(ClaudeTool, AShellThatCannotStartFallsBack) {
  environment().loginShell = (home_ / "no-such-shell").string();
  EXPECT_EQ(install(), std::nullopt);
  EXPECT_EQ(agent::registration(AgentKind::claudeCode, environment()).state, AgentRegistration::State::thisCopy);
  // Not valid JSON, so the fallback has to refuse the file as well, and no way of setting up is
  // left.
  writeFile(home_.file(AgentKind::claudeCode), "{oops");
  EXPECT_NE(install(), std::nullopt);  // the fallback's failure is the set-up's
}

}  // namespace
}  // namespace quillmere
