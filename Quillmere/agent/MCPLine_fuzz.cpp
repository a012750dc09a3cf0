// libFuzzer target for the "--mcp" line reader: arbitrary bytes arrive on
// standard input as the agent server reads it, through the server with
// sharing off. Every answer must be one line that reads back as a message
// whose id is one the input held (repaired where it was not UTF-8), and
// every request gets exactly one.
// Seeds: MCPLine_corpus/ (sessions of an agent, odd ids, byte order marks,
// numbers beyond a double, escaped lone surrogates, trailing bytes, CR LF,
// unclosed lines).

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "agent/MCPLine.h"
#include "agent/MCPServer.h"
#include "base/Unicode.h"

using namespace quillmere;

namespace {

std::string readAll(int fd) {
  std::string bytes;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[65536];
  for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(count));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("quillmere-mcp-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  int input = ::memfd_create("input", MFD_CLOEXEC);
  int output = ::memfd_create("output", MFD_CLOEXEC);
  if (input < 0 || output < 0 || ::write(input, data, size) != static_cast<ssize_t>(size)) std::abort();
  ::lseek(input, 0, SEEK_SET);
  MCPServer::Environment environment{folder / "mail.sqlite", Settings(folder / "settings.json")};
  runAgentServer(input, output, std::move(environment));

  std::string_view in(reinterpret_cast<const char*>(data), size);
  // Every request is answered once: as many answers as lines that read as a
  // message with an id.
  size_t requests = 0;
  for (size_t start = 0; start <= in.size();) {
    size_t end = std::min(in.find('\n', start), in.size());
    std::string_view line = in.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto message = line.empty() ? std::nullopt : MCPLine::parse(line);
    if (message && message->message.contains("id")) ++requests;
    start = end + 1;
  }
  std::string out = readAll(output);
  // An id is echoed as it was read: bytes that are not UTF-8 as U+FFFD.
  const std::string repairedInput = Unicode::repaired(in);
  if (static_cast<size_t>(std::count(out.begin(), out.end(), '\n')) != requests) std::abort();
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) std::abort();  // every answer ends its line
    auto answer = MCPLine::parse(std::string_view(out).substr(start, end - start));
    if (!answer || !answer->message.contains("id")) std::abort();
    if (answer->idText && repairedInput.find(*answer->idText) == std::string::npos) std::abort();
    start = end + 1;
  }
  ::close(input);
  ::close(output);
  return 0;
}
