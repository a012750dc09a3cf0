#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillmere {

// One request line of the "--mcp" protocol read as a message.
struct MCPLine {
  nlohmann::json message;  // always an object
  // The exact JSON text of an "id" that is a number, holds one too large
  // for a double or holds an escaped lone surrogate, which the response must
  // echo unchanged: the JSON library would round
  // 123456789012345678901234567890 and refuse 1e400 and "\ud83d". Absent
  // for any other id, which the parsed value holds.
  std::optional<std::string> idText;

  // The message on the line `bytes` (without its line ending), or absent when the
  // line is not one JSON object alone: not
  // JSON, another value, anything but white space after the object (a NUL
  // included), over 1 MB or nested over 64 levels. Such a line is never
  // held whole or built. A byte order mark before the object is skipped, and
  // a number too large for a double elsewhere reads as the largest double of
  // its sign, each sequence of bytes that is not UTF-8 and each escaped
  // surrogate that is not half of a pair as U+FFFD, so such a request still
  // gets its answer. Pure; any thread.
  static std::optional<MCPLine> parse(std::string_view bytes);
};

}  // namespace quillmere
