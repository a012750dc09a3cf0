// Feeds arbitrary List-Unsubscribe values to the parser and the mailto reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/Unsubscribe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = quillmere::Unsubscribe::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  parsed.mailtoParts();
  return 0;
}
