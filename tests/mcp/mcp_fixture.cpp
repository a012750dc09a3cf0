// Builds the agent-server fixture under the home folder given as the only
// argument and prints the date of the waiting reply (seconds since 1970).
#include <cmath>
#include <cstdio>

#include "tests/mcp/AgentFixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: mcp_fixture HOME\n", stderr);
    return 2;
  }
  // Two days ago, on the minute, so the printed date has no seconds to lose.
  double waiting = std::floor((quillmere::Date::now().secondsSince1970 - 2 * 86400) / 60) * 60;
  quillmere::testing::AgentFixture::buildHome(argv[1], quillmere::Date::fromUnix(waiting));
  std::printf("{\"waitingDate\": %.0f}\n", waiting);
  return 0;
}
