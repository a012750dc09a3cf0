// The built executable in its agent mode, driven over raw pipes with the
// sparse environment agents start it with.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "agent/AgentSetup.h"
#include "agent/AgentTesting.h"
#include "platform/Settings.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using nlohmann::json;
using testing::ChildProcess;

std::string executable() { return QUILLMERE_EXECUTABLE; }

class AgentProcess : public ::testing::Test {
 protected:
  // What agents pass: HOME, PATH, USER and little else; no XDG variables.
  std::map<std::string, std::string> environment() const {
    return {{"HOME", home_.path().string()}, {"PATH", "/usr/bin:/bin"}, {"USER", "agent"}, {"LANG", "en_US.UTF-8"}};
  }
  std::filesystem::path databasePath() const { return home_ / ".local/share/Quillmere/mail.sqlite"; }
  void setSharing(bool on) { Settings(home_ / ".config/Quillmere/settings.json").set("mcpEnabled", on); }

  std::optional<ChildProcess::Finished> run(const std::string& input, std::vector<std::string> arguments = {"--mcp"}) {
    return testing::runProgram(executable(), arguments, environment(), input);
  }

  static std::string call(int id, const std::string& tool) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", {{"name", tool}}}}.dump() + "\n";
  }
  static std::string textOf(const std::string& line) {
    return json::parse(line)["result"]["content"][0]["text"].get<std::string>();
  }

  testing::TempDir home_{"quillmere-agent-home"};
};

TEST_F(AgentProcess, AnswersOnlyRequestsAndExitsAtEndOfInput) {
  std::string input =
      "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
      "{\"jsonrpc\":\"2.0\",\"method\":\"tools/call\",\"params\":{\"name\":\"list_unread\"}}\n"
      "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n"
      "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"resources/list\"}\r\n"
      "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\"}";  // the last line has no line feed
  auto finished = run(input);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exitStatus, 0);
  EXPECT_EQ(finished->errors, "");
  EXPECT_EQ(finished->output,
            "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
            "{\"error\":{\"code\":-32601,\"message\":\"Unknown method resources/list\"},\"id\":2,\"jsonrpc\":\"2.0\"}\n"
            "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(AgentProcess, LinesThatAreNotObjectsAreDroppedSilently) {
  std::string input =
      "\n"
      "not json\n"
      "{\"id\":1,\"method\":\"ping\"\n"
      "[{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"ping\"}]\n"
      "42\n"
      "\"ping\"\n"
      "null\n"
      "   \n"
      + std::string(100000, '[') + "\n"
      // An object after all, once its bytes that are not UTF-8 read as U+FFFD.
      "{\"id\":\"\xff\xfe\",\"method\":\"ping\"}\n"
      "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n";
  auto finished = run(input);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exitStatus, 0);
  EXPECT_EQ(finished->errors, "");
  EXPECT_EQ(finished->output,
            "{\"id\":\"\xEF\xBF\xBD\xEF\xBF\xBD\",\"jsonrpc\":\"2.0\",\"result\":{}}\n"
            "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

// The peak resident memory of a running process, in KiB.
long peakMemory(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Hostile lines are dropped without building them or holding them whole,
// and the next request is answered. The server's peak memory grows far less
// than the 64 MB lines it was sent; it is measured from the peak after a first
// answer, which the sanitizer build alone puts at about 32 MB.
TEST_F(AgentProcess, DeepAndOverLongLinesAreDroppedWithBoundedMemory) {
  auto nested = [](const std::string& open, const std::string& close) {
    std::string value;
    for (int level = 0; level < 100000; ++level) value += open;
    value += "1";
    for (int level = 0; level < 100000; ++level) value += close;
    return value;
  };
  auto ping = [](int id) { return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"ping\"}\n"; };
  auto answer = [](int id) { return "{\"id\":" + std::to_string(id) + ",\"jsonrpc\":\"2.0\",\"result\":{}}"; };
  ChildProcess child(executable(), {"--mcp"}, environment());
  child.write(ping(0));
  ASSERT_EQ(child.readLine(std::chrono::seconds(30)), answer(0));
  long started = peakMemory(child.pid());
  child.write("{\"jsonrpc\":\"2.0\",\"id\":" + nested("[", "]") + ",\"method\":\"ping\"}\n"
              "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":" + nested("{\"a\":", "}") + "}\n" +
              ping(2));
  EXPECT_EQ(child.readLine(std::chrono::seconds(30)), answer(2));
  child.write("{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"ping\",\"params\":{\"x\":\"" + std::string(64 << 20, 'a') +
              "\"}}\n" + ping(4) + std::string(64 << 20, ' '));
  EXPECT_EQ(child.readLine(std::chrono::seconds(30)), answer(4));
  EXPECT_LT(peakMemory(child.pid()) - started, 16 * 1024) << "KiB";
  auto finished = child.finish();
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exitStatus, 0);
  EXPECT_EQ(finished->output, "");
  EXPECT_EQ(finished->errors, "");
}

TEST_F(AgentProcess, EmptyInputExitsCleanly) {
  auto finished = run("");
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exitStatus, 0);
  EXPECT_EQ(finished->output, "");
  EXPECT_EQ(finished->errors, "");
}

// Every library the executable needs is loaded and relocated at each start
// of the server: what only the windowed mode, mail servers or ids' random
// bytes use must stay out of it (the dynamic loader lists what it would load).
TEST_F(AgentProcess, StartLoadsNoLibraryOfTheWindowTheNetworkOrCryptography) {
  auto env = environment();
  env["LD_TRACE_LOADED_OBJECTS"] = "1";
  auto listed = testing::runProgram(executable(), {"--mcp"}, env, "");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->exitStatus, 0);
  // SQLite and ICU are linked in from their archives where the linker can;
  // the C library is always listed.
  ASSERT_NE(listed->output.find("libc.so"), std::string::npos) << listed->output;
  for (const char* library : {"libcrypto", "libssl", "libcurl", "libcares", "libsecret", "libglib", "libQt6", "libllama"}) {
    EXPECT_EQ(listed->output.find(library), std::string::npos) << library << " in\n" << listed->output;
  }
}

TEST_F(AgentProcess, ModeIsChosenByTheWholeArgumentAnywhere) {
  auto server = run("{\"id\":1,\"method\":\"ping\"}\n", {"-psn_0_1", "--mcp", "--verbose"});
  ASSERT_TRUE(server);
  EXPECT_EQ(server->exitStatus, 0);
  EXPECT_EQ(server->output, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n");

  for (std::vector<std::string> arguments : {std::vector<std::string>{}, {"--MCP"}, {"--mcp=1"}}) {
    auto app = run("{\"id\":1,\"method\":\"ping\"}\n", arguments);
    ASSERT_TRUE(app);
    EXPECT_NE(app->exitStatus, 0);
    EXPECT_EQ(app->output, "");
  }
}

TEST_F(AgentProcess, SharingAndDatabaseAreCheckedOnEveryCall) {
  ChildProcess child(executable(), {"--mcp"}, environment());
  child.write(call(1, "list_unread"));
  auto refused = child.readLine();
  ASSERT_TRUE(refused);
  EXPECT_EQ(textOf(*refused),
            "Quillmere isn't sharing mail right now. In Quillmere, open Settings \u203A Agents and turn on "
            "\u201CAllow AI agents to read my mail\u201D.");

  setSharing(true);
  child.write(call(2, "list_unread"));
  auto missing = child.readLine();
  ASSERT_TRUE(missing);
  EXPECT_EQ(textOf(*missing), "Quillmere's mail database couldn't be opened. Open Quillmere once and try again.");

  { Store created(databasePath()); }
  child.write(call(3, "no_such_tool"));
  auto opened = child.readLine();
  ASSERT_TRUE(opened);
  EXPECT_EQ(textOf(*opened), "Unknown tool no_such_tool.");

  auto finished = child.finish();
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->exitStatus, 0);
  EXPECT_EQ(finished->output, "");
}

// The id comes back as the very text the request carried, whatever its size
// or form; a line with anything after its object, a NUL as much as text, is
// no message.
TEST_F(AgentProcess, IdsComeBackAsSentAndTrailingBytesDropTheLine) {
  struct Case {
    std::string line;
    std::string answer;  // empty: no answer
  };
  auto pong = [](const std::string& id) { return "{\"id\":" + id + ",\"jsonrpc\":\"2.0\",\"result\":{}}\n"; };
  std::vector<Case> cases = {
      {"{\"id\":123456789012345678901234567890,\"method\":\"ping\"}", pong("123456789012345678901234567890")},
      {"{\"id\":1e400,\"method\":\"ping\"}", pong("1e400")},
      {"{\"id\":-1E-400,\"method\":\"ping\"}", pong("-1E-400")},
      {"{\"id\":0.10000000000000000001,\"method\":\"ping\"}", pong("0.10000000000000000001")},
      {"{\"method\":\"ping\", \"id\" : 18446744073709551616 }", pong("18446744073709551616")},
      {"{\"id\":1,\"\\u0069d\":2.50,\"method\":\"ping\"}", pong("2.50")},
      {"{\"id\":[1e400],\"method\":\"ping\"}", pong("[1e400]")},
      {"{\"id\":01,\"method\":\"ping\"}", ""},
      {"{\"id\":-,\"method\":\"ping\"}", ""},
      {"{\"id\":99,\"method\":\"nope\"}",
       "{\"error\":{\"code\":-32601,\"message\":\"Unknown method nope\"},\"id\":99,\"jsonrpc\":\"2.0\"}\n"},
      {"{\"id\":7,\"method\":\"ping\"}  \t", pong("7")},
      {"{\"id\":8,\"method\":\"ping\"}" + std::string(1, '\0'), ""},
      {"{\"id\":9,\"method\":\"ping\"}" + std::string(1, '\0') + "tail", ""},
      {"{\"id\":10,\"method\":\"ping\"} tail", ""},
      {"{\"id\":11,\"method\":\"ping\"}{}", ""},
  };
  for (const auto& c : cases) {
    auto finished = run(c.line + "\n");
    ASSERT_TRUE(finished) << c.line;
    EXPECT_EQ(finished->exitStatus, 0) << c.line;
    EXPECT_EQ(finished->output, c.answer) << c.line;
  }
}

// A database another process holds exclusively gets an answer soon, saying
// it is busy, rather than one about a missing database after long waits.
TEST_F(AgentProcess, DatabaseHeldByAnotherWriterAnswersBusy) {
  { Store created(databasePath()); }
  setSharing(true);
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(databasePath().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE held(x);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(writer);

  ChildProcess child(executable(), {"--mcp"}, environment());
  for (int id : {1, 2}) {
    child.write(call(id, "list_unread"));
    // The reads give up on the lock in about a second; the old ten-second
    // waits end well past this limit.
    auto answer = child.readLine(std::chrono::seconds(8));
    ASSERT_TRUE(answer) << id;
    EXPECT_EQ(textOf(*answer), "Quillmere's mail database is busy right now. Try again in a moment.");
  }

  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  child.write(call(3, "list_unread"));
  auto answer = child.readLine();
  ASSERT_TRUE(answer);
  EXPECT_EQ(textOf(*answer), "Nothing unread.");
  ASSERT_TRUE(child.finish());
}

// The application runs with its folders moved. Each agent starts the server
// as its file says, with only the variables Codex passes on plus the file's
// own environment, and the server finds the application's settings (sharing
// on) and database; without that environment it would read ~/.config.
TEST_F(AgentProcess, RegistrationsCarryMovedFoldersToTheServer) {
  const auto config = home_ / "moved \"config\"";
  const auto data = home_ / "moved\\data";
  Settings(config / "Quillmere/settings.json").set("mcpEnabled", true);
  { Store created(data / "Quillmere/mail.sqlite"); }
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  testing::AgentHome agents(executable());
  agents.environment().serverVariables = agent::serverVariables();
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");

  const std::map<std::string, std::string> allowed = {
      {"HOME", home_.path().string()}, {"LOGNAME", "agent"}, {"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"},
      {"USER", "agent"},  {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"TERM", "dumb"}, {"TMPDIR", "/tmp"},
      {"TZ", "UTC"}};
  auto reply = [&](const json& entry, bool withItsEnvironment) {
    auto environment = allowed;
    if (withItsEnvironment && entry.contains("env"))
      for (const auto& [name, value] : entry["env"].items()) environment[name] = value.get<std::string>();
    auto finished = testing::runProgram(entry["command"].get<std::string>(),
                                        entry["args"].get<std::vector<std::string>>(), environment,
                                        call(1, "no_such_tool"));
    return finished && finished->exitStatus == 0 ? textOf(finished->output) : std::string("no answer");
  };
  for (AgentKind kind : agent::allKinds()) {
    agent::writeSettingsFile(kind, agents.environment());
    const auto file = agents.file(kind);
    json settings;
    if (kind == AgentKind::codex) {  // read by a TOML parser, as Codex reads it
      auto read = testing::runProgram(
          "/usr/bin/python3",
          {"-c", "import json, sys, tomllib; print(json.dumps(tomllib.load(open(sys.argv[1], 'rb'))))", file.string()},
          {{"PATH", "/usr/bin:/bin"}}, "");
      ASSERT_TRUE(read && read->exitStatus == 0) << (read ? read->errors : "python3 did not end");
      settings = json::parse(read->output)["mcp_servers"];
    } else {
      settings = json::parse(testing::fileText(file))[std::string(agent::serversMember(kind))];
    }
    const json entry = settings["quillmere"];
    EXPECT_EQ(entry["env"], json({{"XDG_CONFIG_HOME", config.string()}, {"XDG_DATA_HOME", data.string()}}))
        << agent::rawValue(kind);
    EXPECT_EQ(reply(entry, true), "Unknown tool no_such_tool.") << agent::rawValue(kind);
    EXPECT_NE(reply(entry, false), "Unknown tool no_such_tool.") << agent::rawValue(kind);
  }
}

}  // namespace
}  // namespace quillmere
