#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere::DNSMessage {

// Reading DNS replies as they come off the wire, from a server we do not
// trust: every length is checked against the data, compression pointers only
// ever point backwards, and nothing here throws. Pure; any thread.

inline constexpr std::uint16_t typeTXT = 16;
inline constexpr std::uint16_t typeMX = 15;
inline constexpr std::uint16_t classIN = 1;

// The record data of each class-IN answer of the given type, in order. An
// answer whose data runs past the end of the message gives the bytes that are
// there and ends the list. For MX the exchange name comes back uncompressed:
// the preference, then its labels as far as they could be followed, then a
// zero byte.
std::vector<std::string> answerData(std::string_view message, std::uint16_t type);

// The character-strings of TXT record data joined, each decoded as UTF-8 with
// U+FFFD for bad bytes; a length past the end takes the bytes that are there.
std::string txtText(std::string_view data);

// The preference and lower-cased host (no final dot) of uncompressed MX
// record data; absent for data under 4 bytes or without a readable label.
std::optional<std::pair<std::uint16_t, std::string>> mxExchange(std::string_view data);

}  // namespace quillmere::DNSMessage
