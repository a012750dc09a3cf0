/*
 * Runs a table of command lines through LaunchOptions::parse and checks both flags for each, so an
 * argument that sets the wrong flag shows up as well as one that is missed.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

// The pointers lead into words, which lives until parse returns; the result holds only flags, so
// nothing dangles afterwards.
LaunchOptions parse(std::vector<std::string> words) {
  std::vector<char*> arguments;
  for (auto& word : words) arguments.push_back(word.data());
  return LaunchOptions::parse(arguments);
}

TEST(LaunchOptions, OnlyTheWholeArgumentChoosesAMode) {
  struct Case {
    std::vector<std::string> arguments;
    bool agent;
    bool demo;
  };
  // The flags are independent: "--demo" with "--mcp" sets both.
  const Case cases[] = {
      {{"quillmere"}, false, false},
      {{"quillmere", "--mcp"}, true, false},
      {{"quillmere", "--verbose", "--mcp", "x"}, true, false},
      {{"--mcp"}, true, false},  // the program path counts too
      {{"quillmere", "--MCP"}, false, false},
      {{"quillmere", "-mcp"}, false, false},
      {{"quillmere", "--mcp=1"}, false, false},
      {{"quillmere", "--demo"}, false, true},
      {{"quillmere", "--demo", "--mcp"}, true, true},
      {{"quillmere", "--Demo", "demo"}, false, false},
  };
  for (const auto& c : cases) {
    const LaunchOptions options = parse(c.arguments);
    // The last argument labels a failure, so no case may have an empty list.
    EXPECT_EQ(options.agentMode, c.agent) << c.arguments.back();
    EXPECT_EQ(options.demo, c.demo) << c.arguments.back();
  }
}

}  // namespace
}  // namespace quillmere
