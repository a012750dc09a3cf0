#pragma once

#include <span>
#include <string_view>

namespace quillmere {

// What the command line chooses. Only whole arguments count, at any
// position: "--MCP", "-mcp" or "--mcp=1" choose nothing. Every other
// argument is ignored. Plain C++, so the agent mode needs nothing of Qt.
struct LaunchOptions {
  // Serve the agent protocol on standard input and output, and nothing else.
  bool agentMode = false;
  // Start on sample mail in memory, beside any running Quillmere.
  bool demo = false;

  static LaunchOptions parse(std::span<char* const> arguments) {
    LaunchOptions options;
    for (const char* argument : arguments) {
      if (argument == nullptr) continue;
      const std::string_view text(argument);
      if (text == "--mcp") options.agentMode = true;
      if (text == "--demo") options.demo = true;
    }
    return options;
  }
};

}  // namespace quillmere
