// libFuzzer target for the agent server's dispatch and tools: each input is
// one message (as the line reader passes it on) to a server sharing a
// database of sample mail, so the tools run with whatever arguments come.
// Every request must get exactly one answer line. Seeds: MCPDispatch_corpus/
// (each method and tool, odd arguments).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "agent/MCPLine.h"
#include "agent/MCPServer.h"
#include "store/DemoData.h"
#include "store/Store.h"

using namespace quillmere;

namespace {

struct Fixture {
  int answers = ::memfd_create("answers", MFD_CLOEXEC);  // no pipe: a long answer must not block
  std::unique_ptr<MCPServer> server;

  Fixture() {
    auto folder = std::filesystem::temp_directory_path() / ("quillmere-mcp-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
      Store store(folder / "mail.sqlite");
      DemoData::seed(store, 60, Date::fromUnix(1741791600));
    }
    Settings settings(folder / "settings.json");
    settings.set("mcpEnabled", true);
    if (answers < 0) std::abort();
    server = std::make_unique<MCPServer>(
        answers, MCPServer::Environment{folder / "mail.sqlite", settings, [] { return Date::fromUnix(1741791600); },
                                        [] { return Calendar("UTC", Calendar::kMonday, "en_US"); }});
  }

  // What the server wrote since the last call.
  std::string output() {
    std::string bytes;
    char buffer[65536];
    for (ssize_t count; (count = ::pread(answers, buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;) {
      bytes.append(buffer, static_cast<size_t>(count));
    }
    if (::ftruncate(answers, 0) != 0 || ::lseek(answers, 0, SEEK_SET) != 0) std::abort();
    return bytes;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  auto parsed = MCPLine::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  fixture.server->handle(parsed->message, parsed->idText);
  std::string out = fixture.output();
  if (!parsed->message.contains("id")) {
    if (!out.empty()) std::abort();  // a notification is never answered
    return 0;
  }
  if (out.empty() || out.find('\n') != out.size() - 1 || !MCPLine::parse(std::string_view(out).substr(0, out.size() - 1))) {
    std::abort();
  }
  return 0;
}
