#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "agent/MCPLine.h"
#include "agent/MCPServer.h"
#include "platform/HeapAhead.h"
#include "store/sql/BusyTimeout.h"

namespace quillmere {
namespace {

// The longest request line read; the rest of a longer one is discarded as
// it arrives, so an agent cannot make the server hold more than this.
constexpr size_t kLongestLine = 1 << 20;

// The heap mapped ahead of the first database open: about what a search for
// a rare word or a sender in a 100,000-message mail file takes (SQLite's
// page cache, which the first answer reuses, its schema, ICU's formatters).
// A common word takes more and faults the rest in; mapping ahead what an
// answer never touches costs more than it saves.
constexpr size_t kPrefaultedHeap = 1280 << 10;

void handleLine(MCPServer& server, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.size() > kLongestLine) return;
  auto parsed = MCPLine::parse(line);
  if (!parsed) return;  // no answer to what is not a message
  server.handle(parsed->message, parsed->idText);
}

}  // namespace

int runAgentServer(int inputFD, int outputFD, MCPServer::Environment environment, bool endsProcess) {
  // A client that closes its end makes our writes fail, not the process die.
  std::signal(SIGPIPE, SIG_IGN);
  sql::setBusyTimeout(MCPServer::kBusyWait);
  if (endsProcess) environment.beforeFirstOpen = [] { mapHeapAhead(kPrefaultedHeap); };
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
  if (endsProcess) {
    std::fflush(nullptr);  // answers go out with write(); nothing else is buffered, but be sure
    std::_Exit(0);
  }
  return 0;
}

}  // namespace quillmere
