#include <unistd.h>

#include <cstdio>
#include <span>

#include "agent/MCPServer.h"
#include "app/LaunchOptions.h"
#ifdef QUILLMERE_WITH_APP
#include "app/QuillmereApp.h"
#endif

int main(int argc, char** argv) {
  const auto options = quillmere::LaunchOptions::parse(std::span<char* const>(argv, static_cast<size_t>(argc)));
  // The agent mode serves the protocol and nothing else: no application
  // object, no window, no platform plugin, no settings written.
  if (options.agentMode) {
    return quillmere::runAgentServer(STDIN_FILENO, STDOUT_FILENO, quillmere::MCPServer::standardEnvironment());
  }
#ifdef QUILLMERE_WITH_APP
  return quillmere::runApplication(argc, argv, options);
#else
  std::fputs("This build of Quillmere has no desktop application; use --mcp.\n", stderr);
  return 1;
#endif
}
