#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "agent/MCPServer.h"

int main(int argc, char** argv) {
  // "--mcp" anywhere runs the agent server and nothing else: no application
  // object, no window, no platform plugin.
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mcp") == 0) {
      return quillmere::runAgentServer(STDIN_FILENO, STDOUT_FILENO, quillmere::MCPServer::standardEnvironment());
    }
  }
  std::fputs("usage: quillmere --mcp\n", stderr);
  return 1;
}
