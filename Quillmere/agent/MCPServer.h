#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Date.h"
#include "model/MessageDetail.h"
#include "model/ThreadSummary.h"
#include "platform/Settings.h"
#include "store/Store.h"
#include "text/Calendar.h"
#include "text/DateFormatter.h"

namespace quillmere {

// The "--mcp" agent server: answers newline-delimited JSON-RPC 2.0 messages
// with the four read-only mail tools. Single-threaded: one message at a
// time, each response written before handle() returns. It opens the mail
// database read-only on the first tool call made while sharing is on, and
// keeps it for the life of the process once an open succeeds.
class MCPServer {
 public:
  struct Environment {
    std::filesystem::path databasePath;  // the application's mail.sqlite
    Settings settings;                   // where "mcpEnabled" is read, afresh on every call
    Clock clock = systemClock();
    std::function<Calendar()> calendar = [] { return Calendar::current(); };
    // Run once, just before the first attempt to open the database: work
    // that only a tool call needs (the agent mode maps its heap ahead here,
    // which an agent that only initializes should not wait for).
    std::function<void()> beforeFirstOpen;
  };

  struct ToolResult {
    std::string text;
    bool isError = false;
  };

  // The user's database and settings under the XDG folders (falling back from HOME).
  static Environment standardEnvironment();

  // Responses go to outputFD (standard output in the agent mode), which the
  // server does not own.
  MCPServer(int outputFD, Environment environment);

  // Answers one message: writes zero or one response line. Never throws.
  // `idText`, when given, is the exact JSON text of the message's id as it
  // arrived, echoed in place of the parsed id (see MCPLine).
  void handle(const nlohmann::json& message, const std::optional<std::string>& idText = std::nullopt);

  // Whether a tool call has opened the database yet.
  bool hasOpenStore() const { return store_ != nullptr; }

  // "limit" when it is a whole number, else 20; clamped to 1...100.
  static int listSize(const nlohmann::json& arguments);

  static constexpr const char* kSharingOffText =
      "Quillmere isn't sharing mail right now. In Quillmere, open Settings \u203A Agents and turn on "
      "\u201CAllow AI agents to read my mail\u201D.";
  static constexpr const char* kNoDatabaseText =
      "Quillmere's mail database couldn't be opened. Open Quillmere once and try again.";
  // Another process holds the database's lock for longer than kBusyWait.
  static constexpr const char* kBusyDatabaseText =
      "Quillmere's mail database is busy right now. Try again in a moment.";
  // How long a read of the agent mode waits for a lock (runAgentServer sets
  // it): an agent gets an answer it can act on well before it gives up.
  static constexpr std::chrono::milliseconds kBusyWait{1000};

 private:
  // Writes one success response or the error response for `id`, the JSON
  // text of the request's id. A response that cannot be written is dropped.
  void send(const std::string& id, const nlohmann::json& result);
  void sendError(const std::string& id, const nlohmann::json& error);
  void write(const std::string& id, const char* member, const nlohmann::json& value);

  // The open store, opening it first when needed; null when it cannot be
  // opened, with storeBusy_ telling whether a lock was what stood in the way.
  std::shared_ptr<Store> openStore();
  // Whether `error` is another connection's lock outlasting kBusyWait.
  static bool isBusy(const sql::DatabaseError& error);

  // The tool list, built once per process.
  static const nlohmann::json& tools();

  // Runs one tool; every failure becomes a text with isError set.
  ToolResult callTool(const std::string& name, const nlohmann::json& arguments);
  ToolResult runTool(const std::string& name, const nlohmann::json& arguments, Store& store);

  // The plain-text renderings the tools answer with.
  std::string formatThreads(const std::vector<ThreadSummary>& threads, Store& store, const std::string& emptyText);
  std::string formatThread(const std::vector<MessageDetail>& messages);

  // Dates of list rows; kept while the user's calendar stays the same, since
  // building an ICU formatter costs more than a whole list. Reads the calendar,
  // so call it once per list, not per row.
  const DateFormatter& listDates();

  int outputFD_;
  Environment environment_;
  std::shared_ptr<Store> store_;
  bool storeBusy_ = false;
  bool openTried_ = false;  // beforeFirstOpen has run
  std::unique_ptr<DateFormatter> listDates_;
  std::tuple<std::string, int, std::string> listDatesCalendar_;
};

// The agent mode of the executable: reads inputFD line by line until it ends,
// skips empty lines, silently drops lines that are not JSON objects (and
// lines over 1 MB or nested over 64 levels, never held whole or built) and
// hands every object to an MCPServer writing to outputFD. Returns the exit
// status (0). With `endsProcess` (the executable's agent mode), the process
// ends there with that status instead, tearing nothing down: what it holds
// is a read-only database and memory, and taking them down (the map, the
// page cache, ICU's data) would only keep the agent waiting for the exit.
int runAgentServer(int inputFD, int outputFD, MCPServer::Environment environment, bool endsProcess = false);

}  // namespace quillmere
