/*
 * Drives the server in-process: a message goes straight into handle(), and the reply is read back
 * from a pipe that ServerHarness owns. The harness gives the server a fixed clock and calendar, a
 * settings file and a database path inside a temporary directory, so a test changes the server's
 * surroundings by changing those files. The protocol tests compare JSON replies down to their
 * fields, including the absence of a reply to a notification. The tool tests follow the order of
 * the checks before a tool runs: sharing first, then opening the database, then looking up the
 * name. The list size is tested as a plain function without a server.
 */
#include "agent/MCPServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using nlohmann::json;

// A server writing into a pipe, with its own settings file and database path.
class ServerHarness {
 public:
  ServerHarness() {
    // O_NONBLOCK is what lets output() stop. The harness holds the write end open itself, so a
    // blocking read of the drained pipe would wait forever instead of reporting that nothing is
    // left. The flag covers the write end too, and nothing reads while handle() runs, so a reply
    // has to fit in the pipe's buffer.
    if (pipe2(fds_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    server_ = std::make_unique<MCPServer>(fds_[1], environment());
  }
  ~ServerHarness() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }

  // Clock, time zone, first weekday and locale are fixed so that no expectation depends on the
  // machine. The callback captures a copy of the shared pointer, so it counts into the same int
  // that preparations() reads and keeps that int alive for as long as the server holds the
  // callback.
  MCPServer::Environment environment() const {
    return {databasePath(), Settings(dir_ / "settings.json"), [] { return Date::fromUnix(1741791600); },
            [] { return Calendar("UTC", Calendar::kMonday, "en_US"); }, [count = preparations_] { ++*count; }};
  }
  // How often the server ran its environment's beforeFirstOpen.
  int preparations() const { return *preparations_; }
  // Nothing is created here. A test starts without a database and gets one by constructing a Store
  // on this path.
  std::filesystem::path databasePath() const { return dir_ / "data" / "mail.sqlite"; }
  // Writes through a Settings object of its own, separate from the one the server was given, so
  // the server notices the change only by reading the file again. The value is json rather than
  // bool so that tests can store wrong types.
  void setSharing(json value) { Settings(dir_ / "settings.json").set("mcpEnabled", std::move(value)); }
  MCPServer& server() { return *server_; }

  // Everything the server wrote since the last call.
  std::string output() {
    std::string out;
    char buffer[4096];
    // Ends when read returns -1 because the pipe is empty, or 0 at end of file.
    for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    return out;
  }

  // Handles one message and returns the single response line, parsed.
  json exchange(const json& message) {
    // handle() has written its reply by the time it returns, so output() needs no waiting.
    server_->handle(message);
    auto out = output();
    EXPECT_FALSE(out.empty()) << message.dump();
    // Needs the check for emptiness above it: with empty output find gives npos and size() - 1
    // wraps round to the same value, so this comparison alone would pass.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line ending in a line feed: " << out;
    // Parsing without exceptions turns a malformed reply into a discarded value, which then fails
    // the caller's comparison.
    return json::parse(out, nullptr, false);
  }

  json callTool(const std::string& name, json arguments = json::object()) {
    static int next = 1;
    auto response = exchange({{"jsonrpc", "2.0"}, {"id", next++}, {"method", "tools/call"},
                              {"params", {{"name", name}, {"arguments", std::move(arguments)}}}});
    return response["result"];
  }

 private:
  testing::TempDir dir_{"quillmere-mcp"};
  std::shared_ptr<int> preparations_ = std::make_shared<int>(0);
  int fds_[2];
  // Declared last so that it is destroyed first, while the directory with its settings and
  // database still exists.
  std::unique_ptr<MCPServer> server_;
};

// The result a tools/call should carry: a list of one text item plus the error flag. A refused or
// failed tool is an ordinary result with isError true, not a JSON-RPC error.
json toolText(const std::string& text, bool isError) {
  return {{"content", json::array({{{"type", "text"}, {"text", text}}})}, {"isError", isError}};
}

TEST(MCPServerProtocol, PingEchoesTheIdOnOneLine) {
  ServerHarness harness;
  harness.server().handle({{"jsonrpc", "2.0"}, {"id", 7}, {"method", "ping"}});
  auto line = harness.output();
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(json::parse(line), (json{{"jsonrpc", "2.0"}, {"id", 7}, {"result", json::object()}}));

  // The id comes back unchanged whatever its JSON type. An explicit null still counts as an id and
  // gets an answer, unlike a message with no id. These requests also leave out "jsonrpc", which
  // the server accepts.
  for (json id : {json("abc"), json(nullptr), json(-1.5), json::array({1}), json::object({{"k", "v"}})}) {
    auto response = harness.exchange({{"id", id}, {"method", "ping"}});
    EXPECT_EQ(response, (json{{"jsonrpc", "2.0"}, {"id", id}, {"result", json::object()}}));
  }
}

// A message without an id gets no reply, even for an unknown method. Sharing is on and the
// database exists, so a tools/call that did run would have opened the store; hasOpenStore()
// staying false shows that it didn't.
TEST(MCPServerProtocol, NotificationsGetNothingAndRunNothing) {
  ServerHarness harness;
  harness.setSharing(true);
  Store created(harness.databasePath());
  for (std::string method : {"notifications/initialized", "ping", "initialize", "tools/list", "tools/call", "nope"}) {
    harness.server().handle({{"jsonrpc", "2.0"}, {"method", method}, {"params", {{"name", "list_unread"}}}});
  }
  EXPECT_EQ(harness.output(), "");
  EXPECT_FALSE(harness.server().hasOpenStore());
}

TEST(MCPServerProtocol, Initialize) {
  ServerHarness harness;
  struct Case {
    json params;
    std::string version;
  };
  // A string version is echoed as it stands, even an empty one. A number, or params that hold no
  // version, gets 2025-06-18. The null case means a request with no params at all.
  std::vector<Case> cases = {
      {{{"protocolVersion", "2024-11-05"}}, "2024-11-05"},
      {{{"protocolVersion", ""}}, ""},
      {{{"protocolVersion", 5}}, "2025-06-18"},
      {json::array(), "2025-06-18"},
      {nullptr, "2025-06-18"},
  };
  for (const auto& c : cases) {
    json request = {{"id", 1}, {"method", "initialize"}};
    if (!c.params.is_null()) request["params"] = c.params;
    auto result = harness.exchange(request)["result"];
    EXPECT_EQ(result["protocolVersion"], c.version) << c.params.dump();
    EXPECT_EQ(result["capabilities"], (json{{"tools", json::object()}}));
    EXPECT_EQ(result["serverInfo"]["name"], "quillmere");
    EXPECT_TRUE(result["serverInfo"]["version"].is_string());
    EXPECT_EQ(result["instructions"],
              "Read-only access to the user's email in Quillmere. Use search_mail or list_unread to find "
              "conversations, then read_thread with a conversation id for the full text.");
    // Pins the result to the four fields checked above, so adding a field means changing this
    // test.
    EXPECT_EQ(result.size(), 4u);
  }
}

TEST(MCPServerProtocol, UnknownMethods) {
  ServerHarness harness;
  struct Case {
    json method;
    std::string message;
  };
  // Method names are case-sensitive. A method that isn't a string is reported like an empty name,
  // so the message then ends in the space after "method".
  std::vector<Case> cases = {
      {"tools/destroy", "Unknown method tools/destroy"},
      {"PING", "Unknown method PING"},
      {"", "Unknown method "},
      {42, "Unknown method "},
      {nullptr, "Unknown method "},
  };
  for (const auto& c : cases) {
    auto response = harness.exchange({{"id", "x"}, {"method", c.method}});
    EXPECT_EQ(response, (json{{"jsonrpc", "2.0"}, {"id", "x"}, {"error", {{"code", -32601}, {"message", c.message}}}}));
  }
  // An id without a method is still a request, so it gets an error where a notification would get
  // silence.
  auto noMethod = harness.exchange({{"id", 3}});
  EXPECT_EQ(noMethod["error"]["message"], "Unknown method ");
}

TEST(MCPServerProtocol, ToolListBeforeInitialize) {
  ServerHarness harness;
  auto result = harness.exchange({{"id", 1}, {"method", "tools/list"}})["result"];
  auto limit = json{{"type", "integer"}, {"description", "Maximum results, default 20"}};
  // Compared as a whole, so a change to a name, description or schema in buildTools has to be
  // repeated here. The order of the tools counts because they form an array. The two tools without
  // a mandatory argument have no "required" key at all, rather than an empty one.
  json expected = json::array({
      {{"name", "search_mail"},
       {"description",
        "Search the user's email in all accounts. Supports words, from:name, to:name, subject:word, has:attachment, "
        "is:unread, before:2026-01-01, after:2026-01-01. Returns conversations with ids for read_thread."},
       {"inputSchema",
        {{"type", "object"},
         {"properties", {{"query", {{"type", "string"}, {"description", "What to search for"}}}, {"limit", limit}}},
         {"required", {"query"}}}}},
      {{"name", "list_unread"},
       {"description", "The newest unread conversations in the inbox, newest first."},
       {"inputSchema",
        {{"type", "object"},
         {"properties",
          {{"limit", limit},
           {"people_only",
            {{"type", "boolean"}, {"description", "Only mail written by people, not newsletters or notifications"}}}}}}}},
      {{"name", "list_waiting"},
       {"description", "Conversations where the user sent the last message and nobody has replied yet."},
       {"inputSchema", {{"type", "object"}, {"properties", {{"limit", limit}}}}}},
      {{"name", "read_thread"},
       {"description", "The full text of one conversation, oldest message first."},
       {"inputSchema",
        {{"type", "object"},
         {"properties",
          {{"id", {{"type", "string"}, {"description", "A conversation id from search_mail, list_unread or list_waiting"}}}}},
         {"required", {"id"}}}}},
  });
  EXPECT_EQ(result, (json{{"tools", expected}}));
}

TEST(MCPServerTools, SharingOffRefusesEverythingWithoutOpening) {
  ServerHarness harness;
  Store created(harness.databasePath());
  // The null case leaves the setting unwritten. The string "true" and the number 1 count as off:
  // only the boolean true turns sharing on.
  for (json setting : {json(nullptr), json(false), json("true"), json(1)}) {
    if (!setting.is_null()) harness.setSharing(setting);
    // Unknown and empty names get the same refusal as real tools, because sharing is checked
    // before the name is looked at. The database exists here, so the closed store below is due to
    // that check alone.
    for (std::string name : {"search_mail", "list_unread", "list_waiting", "read_thread", "delete_everything", ""}) {
      EXPECT_EQ(harness.callTool(name, {{"query", "x"}}), toolText(MCPServer::kSharingOffText, true)) << name;
    }
  }
  EXPECT_FALSE(harness.server().hasOpenStore());
  EXPECT_EQ(harness.preparations(), 0);
  EXPECT_EQ(std::string(MCPServer::kSharingOffText),
            "Quillmere isn't sharing mail right now. In Quillmere, open Settings \u203A Agents and turn on "
            "\u201CAllow AI agents to read my mail\u201D.");
}

TEST(MCPServerTools, OpensTheDatabaseOnceItExists) {
  ServerHarness harness;
  harness.setSharing(true);
  EXPECT_EQ(harness.callTool("list_unread"),
            toolText("Quillmere's mail database couldn't be opened. Open Quillmere once and try again.", true));
  EXPECT_FALSE(harness.server().hasOpenStore());
  // The preparation ran although the open itself failed, as there was no file yet.
  EXPECT_EQ(harness.preparations(), 1);
  { Store created(harness.databasePath()); }
  // runTool reports an unknown name, and it runs only with an open store, so this answer also
  // shows that the same server found the database once it existed.
  EXPECT_EQ(harness.callTool("summarize"), toolText("Unknown tool summarize.", true));
  EXPECT_EQ(harness.callTool(""), toolText("Unknown tool .", true));
  EXPECT_TRUE(harness.server().hasOpenStore());
  // What a first open needs is prepared once, however many opens it takes.
  EXPECT_EQ(harness.preparations(), 1);
  // Switching sharing off again applies at once to the running server.
  harness.setSharing(false);
  EXPECT_EQ(harness.callTool("summarize"), toolText(MCPServer::kSharingOffText, true));
}

TEST(MCPServerTools, ListSize) {
  struct Case {
    json arguments;
    int size;
  };
  // Whole numbers are clamped to 1 to 100, and anything else gives the default of 20. 5.0 counts
  // as whole while 2.5 doesn't. The largest 64-bit unsigned value must come out as 100; read as
  // signed it would be -1 and give 1.
  std::vector<Case> cases = {
      {json::object(), 20},
      {{{"limit", 7}}, 7},
      {{{"limit", 0}}, 1},
      {{{"limit", -5}}, 1},
      {{{"limit", 1000}}, 100},
      {{{"limit", 18446744073709551615ull}}, 100},
      {{{"limit", 5.0}}, 5},
      {{{"limit", 1e300}}, 100},
      {{{"limit", 2.5}}, 20},
      {{{"limit", "5"}}, 20},
      {{{"limit", true}}, 20},
      {{{"limit", nullptr}}, 20},
      {{{"limit", json::array({5})}}, 20},
  };
  for (const auto& c : cases) EXPECT_EQ(MCPServer::listSize(c.arguments), c.size) << c.arguments.dump();
}

}  // namespace
}  // namespace quillmere
