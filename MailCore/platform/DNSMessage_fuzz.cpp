// Feeds arbitrary bytes to the DNS reply reader as both a TXT and an MX reply.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/DNSMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view message(reinterpret_cast<const char*>(data), size);
  using namespace quillmere;
  for (const auto& record : DNSMessage::answerData(message, DNSMessage::typeTXT)) DNSMessage::txtText(record);
  for (const auto& record : DNSMessage::answerData(message, DNSMessage::typeMX)) DNSMessage::mxExchange(record);
  return 0;
}
