#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "agent/MCPServer.h"

namespace quillmere {
namespace {

// The deepest nesting of a message; the protocol needs a handful of levels.
// The JSON library copies and prints values recursively, so a line nested
// far deeper is refused while it is parsed, before any such value exists.
constexpr int kDeepestNesting = 64;

std::optional<nlohmann::json> parseMessage(std::string_view line) {
  bool tooDeep = false;
  auto limitDepth = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kDeepestNesting) tooDeep = true;
    return !tooDeep;  // nothing more is kept once the line is refused
  };
  auto message = nlohmann::json::parse(line, limitDepth, /*allow_exceptions=*/false);
  if (tooDeep || message.is_discarded() || !message.is_object()) return std::nullopt;
  return message;
}

void handleLine(MCPServer& server, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return;
  auto message = parseMessage(line);
  if (!message) return;  // no answer to what is not a message
  server.handle(*message);
}

}  // namespace

int runAgentServer(int inputFD, int outputFD, MCPServer::Environment environment) {
  // A client that closes its end makes our writes fail, not the process die.
  std::signal(SIGPIPE, SIG_IGN);
  MCPServer server(outputFD, std::move(environment));
  std::string pending;
  size_t scanned = 0;  // bytes of pending known to hold no line feed
  char buffer[64 * 1024];
  for (;;) {
    ssize_t count = ::read(inputFD, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    pending.append(buffer, static_cast<size_t>(count));
    size_t start = 0;
    for (size_t end = pending.find('\n', scanned); end != std::string::npos; end = pending.find('\n', start)) {
      handleLine(server, std::string_view(pending).substr(start, end - start));
      start = end + 1;
    }
    pending.erase(0, start);
    scanned = pending.size();
  }
  handleLine(server, pending);  // a last line without its line feed
  return 0;
}

}  // namespace quillmere
