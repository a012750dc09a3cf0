#include "agent/MCPServer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Paths.h"

namespace quillmere {
namespace {

constexpr const char* kDefaultProtocolVersion = "2025-06-18";
constexpr const char* kInstructions =
    "Read-only access to the user's email in Quillmere. Use search_mail or list_unread to find conversations, "
    "then read_thread with a conversation id for the full text.";

#ifdef QUILLMERE_VERSION
constexpr const char* kVersion = QUILLMERE_VERSION;
#else
constexpr const char* kVersion = "1.0";
#endif

nlohmann::json initializeResult(const nlohmann::json& params) {
  auto requested = params.find("protocolVersion");
  std::string version = requested != params.end() && requested->is_string() ? requested->get<std::string>()
                                                                             : kDefaultProtocolVersion;
  return {{"protocolVersion", version},
          {"capabilities", {{"tools", nlohmann::json::object()}}},
          {"serverInfo", {{"name", "quillmere"}, {"version", kVersion}}},
          {"instructions", kInstructions}};
}

}  // namespace

MCPServer::Environment MCPServer::standardEnvironment() {
  return Environment{Paths::mailDatabase(), Settings::standard()};
}

MCPServer::MCPServer(int outputFD, Environment environment)
    : outputFD_(outputFD), environment_(std::move(environment)) {}

void MCPServer::handle(const nlohmann::json& message, const std::optional<std::string>& idText) {
  if (!message.is_object()) return;
  auto idMember = message.find("id");
  // Notifications (no "id", even a "tools/call") get no answer and run nothing.
  if (idMember == message.end()) return;
  std::string id;
  try {
    id = idText ? *idText : idMember->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (...) {
    return;  // an id that cannot be written back gets no answer
  }
  auto methodMember = message.find("method");
  std::string method = methodMember != message.end() && methodMember->is_string() ? methodMember->get<std::string>() : "";
  auto paramsMember = message.find("params");
  const nlohmann::json params =
      paramsMember != message.end() && paramsMember->is_object() ? *paramsMember : nlohmann::json::object();

  if (method == "initialize") {
    send(id, initializeResult(params));
  } else if (method == "ping") {
    send(id, nlohmann::json::object());
  } else if (method == "tools/list") {
    send(id, {{"tools", tools()}});
  } else if (method == "tools/call") {
    auto name = params.find("name");
    auto arguments = params.find("arguments");
    auto result = callTool(name != params.end() && name->is_string() ? name->get<std::string>() : "",
                           arguments != params.end() && arguments->is_object() ? *arguments : nlohmann::json::object());
    send(id, {{"content", nlohmann::json::array({{{"type", "text"}, {"text", result.text}}})},
              {"isError", result.isError}});
  } else {
    sendError(id, {{"code", -32601}, {"message", "Unknown method " + method}});
  }
}

void MCPServer::send(const std::string& id, const nlohmann::json& result) { write(id, "result", result); }

void MCPServer::sendError(const std::string& id, const nlohmann::json& error) { write(id, "error", error); }

void MCPServer::write(const std::string& id, const char* member, const nlohmann::json& value) {
  std::string text;
  try {
    // Stored mail may hold invalid UTF-8: it goes out as U+FFFD rather than
    // leaving the client waiting for an answer that never comes.
    text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (...) {
    return;
  }
  // Put together by hand so that the id goes back as the very text it came
  // as; members in the library's (sorted) order, as before.
  std::string memberText = "\"" + std::string(member) + "\":" + text;
  std::string line = std::string_view(member) < "id"
                         ? "{" + memberText + ",\"id\":" + id + ",\"jsonrpc\":\"2.0\"}\n"
                         : "{\"id\":" + id + ",\"jsonrpc\":\"2.0\"," + memberText + "}\n";
  const char* data = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t written = ::write(outputFD_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking output: wait for room rather than cut a line short.
        pollfd ready{outputFD_, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      return;  // the client has gone; nothing else can be done with the answer
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
}

bool MCPServer::isBusy(const sql::DatabaseError& error) {
  int primary = error.code() & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::shared_ptr<Store> MCPServer::openStore() {
  if (store_) return store_;
  if (!openTried_) {
    openTried_ = true;
    if (environment_.beforeFirstOpen) environment_.beforeFirstOpen();
  }
  storeBusy_ = false;
  try {
    store_ = std::make_shared<Store>(Store::ReadOnly{}, environment_.databasePath);
  } catch (const sql::DatabaseError& error) {
    // Not there yet, not readable or locked: the next tool call tries again.
    storeBusy_ = isBusy(error);
  } catch (...) {
  }
  return store_;
}

}  // namespace quillmere
