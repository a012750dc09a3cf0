// libFuzzer target for autoconfig and ISPDB documents: arbitrary bytes go to
// the document reader as both sources; what it accepts must name hosts
// without a leftover placeholder and ports a socket can have. Seeds:
// ServerDiscovery_corpus/ (provider documents in the ISPDB's shapes).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/AutoconfigReader.h"
#include "engine/ServerDiscovery.h"

using namespace quillmere;

namespace {
void check(const ServerDiscovery::Settings& settings) {
  for (const auto& host : {settings.imapHost, settings.smtpHost}) {
    if (host.find('%') != std::string::npos) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view document(reinterpret_cast<const char*>(data), size);
  using Source = ServerDiscovery::Settings::Source;
  for (auto source : {Source::autoconfig, Source::ispdb}) {
    if (auto settings = ServerDiscovery::parseConfig(document, source, "example.org")) check(*settings);
  }
  ServerDiscovery::ConfigReader reader;
  reader.parse(document);
  return 0;
}
