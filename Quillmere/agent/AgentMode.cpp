#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "agent/MCPServer.h"

namespace quillmere {
namespace {

// The longest request line read; the rest of a longer one is discarded as
// it arrives, so an agent cannot make the server hold more than this.
constexpr size_t kLongestLine = 1 << 20;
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
  if (line.empty() || line.size() > kLongestLine) return;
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
  size_t scanned = 0;       // bytes of pending known to hold no line feed
  bool overLong = false;    // pending is the tail of a line already too long
  char buffer[64 * 1024];
  for (;;) {
    ssize_t count = ::read(inputFD, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    pending.append(buffer, static_cast<size_t>(count));
    size_t start = 0;
    for (size_t end = pending.find('\n', scanned); end != std::string::npos; end = pending.find('\n', start)) {
      if (!overLong) handleLine(server, std::string_view(pending).substr(start, end - start));
      overLong = false;
      start = end + 1;
    }
    pending.erase(0, start);
    if (overLong || pending.size() > kLongestLine) {
      pending.clear();
      overLong = true;
    }
    scanned = pending.size();
  }
  if (!overLong) handleLine(server, pending);  // a last line without its line feed
  return 0;
}

}  // namespace quillmere
