#include "platform/DNSMessage.h"

#include "base/Unicode.h"

namespace quillmere::DNSMessage {
namespace {

constexpr size_t kHeaderSize = 12;
constexpr size_t kMaxNameLength = 255;

std::uint16_t readU16(std::string_view data, size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(data[at]) << 8) | static_cast<unsigned char>(data[at + 1]));
}

// The offset just past a possibly compressed name at `at`, or absent when the
// name runs off the message.
std::optional<size_t> skipName(std::string_view message, size_t at) {
  while (at < message.size()) {
    unsigned char length = static_cast<unsigned char>(message[at]);
    if (length == 0) return at + 1;
    if ((length & 0xC0) == 0xC0) return at + 2 <= message.size() ? std::optional(at + 2) : std::nullopt;
    if (length & 0xC0) return std::nullopt;  // reserved label types
    at += 1 + length;
  }
  return std::nullopt;
}

// Rewrites the exchange name of MX data that starts at `start` inside the
// message into plain labels. Within the record the data ends at `end`; after
// a pointer, at the end of the message. A pointer must lead to an earlier
// offset than any visited so far, so a loop cannot form.
std::string uncompressedName(std::string_view message, size_t start, size_t end) {
  std::string name;
  size_t at = start;
  size_t lowest = start;
  while (at < end && name.size() < kMaxNameLength) {
    unsigned char length = static_cast<unsigned char>(message[at]);
    if (length == 0) break;
    if ((length & 0xC0) == 0xC0) {
      if (at + 1 >= end) break;
      size_t target = readU16(message, at) & 0x3FFF;
      if (target >= lowest) break;
      lowest = target;
      at = target;
      end = message.size();
      continue;
    }
    if (length >= 64) break;
    size_t available = std::min<size_t>(length, end - at - 1);
    name += static_cast<char>(available);
    name.append(message.substr(at + 1, available));
    at += 1 + length;
  }
  name += '\0';
  return name;
}

}  // namespace

std::vector<std::string> answerData(std::string_view message, std::uint16_t type) {
  std::vector<std::string> records;
  if (message.size() < kHeaderSize) return records;
  const unsigned questions = readU16(message, 4);
  const unsigned answers = readU16(message, 6);
  size_t at = kHeaderSize;
  for (unsigned i = 0; i < questions; ++i) {
    auto next = skipName(message, at);
    if (!next || *next + 4 > message.size()) return records;
    at = *next + 4;
  }
  for (unsigned i = 0; i < answers; ++i) {
    auto next = skipName(message, at);
    if (!next || *next + 10 > message.size()) return records;
    at = *next;
    const std::uint16_t recordType = readU16(message, at);
    const std::uint16_t recordClass = readU16(message, at + 2);
    const size_t length = readU16(message, at + 8);
    at += 10;
    const size_t end = std::min(message.size(), at + length);
    if (recordType == type && recordClass == classIN) {
      if (type == typeMX && end - at >= 2) {
        records.push_back(std::string(message.substr(at, 2)) + uncompressedName(message, at + 2, end));
      } else {
        records.emplace_back(message.substr(at, end - at));
      }
    }
    if (at + length > message.size()) break;
    at += length;
  }
  return records;
}

std::string txtText(std::string_view data) {
  std::string text;
  size_t at = 0;
  while (at < data.size()) {
    size_t length = static_cast<unsigned char>(data[at]);
    std::string_view piece = data.substr(at + 1, length);
    text += Unicode::repaired(piece);
    at += 1 + length;
  }
  return text;
}

std::optional<std::pair<std::uint16_t, std::string>> mxExchange(std::string_view data) {
  if (data.size() < 4) return std::nullopt;
  const std::uint16_t preference = readU16(data, 0);
  std::string host;
  bool any = false;
  size_t at = 2;
  while (at < data.size()) {
    size_t length = static_cast<unsigned char>(data[at]);
    if (length == 0 || length >= 64) break;
    std::string_view label = data.substr(at + 1, length);
    if (any) host += '.';
    host += Unicode::repaired(label);
    any = true;
    at += 1 + length;
  }
  if (!any) return std::nullopt;
  return std::pair(preference, Unicode::lowercased(host));
}

}  // namespace quillmere::DNSMessage
