#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mcp") == 0) return 1;  // the agent server is not built yet
  }
  std::fputs("usage: quillmere [--mcp]\n", stderr);
  return 1;
}
