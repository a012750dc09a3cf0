#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>

#include "agent/MCPServer.h"

namespace quillmere {
namespace {

void handleLine(MCPServer& server, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return;
  auto message = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) return;  // no answer to what is not a message
  server.handle(message);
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
