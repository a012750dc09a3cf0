#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/imap/Response.h"

namespace quillmere::imap {

// Bounds on what one server response may hold, so a broken or hostile server
// cannot make the client allocate without limit.
struct ParserLimits {
  // Bytes of one response outside its literals (its lines).
  uint64_t bufferLimit = 1 << 20;
  // Bytes of one literal (a fetched part, a header block).
  uint64_t literalSizeLimit = 64ull << 20;
  // Bytes of one whole response, literals included.
  uint64_t responseSizeLimit = 128ull << 20;
  // Depth of nested parenthesised lists (BODYSTRUCTURE of nested multiparts).
  int maxNestingDepth = 64;
};

// Splits the byte stream of a connection into responses and parses each;
// ImapConnection reads through it, and the fuzz target drives it the same
// way. append() the bytes as they arrive; next() gives each complete
// response in order. Malformed input throws ImapError (protocol), input over the limits
// throws ImapError (responseTooLarge) as soon as it is seen; after a throw
// the stream has lost its framing and the parser must not be used again.
// Not thread-safe: one reader at a time.
class ResponseParser {
 public:
  explicit ResponseParser(ParserLimits limits = {}) : limits_(limits) {}

  void append(std::string_view bytes);
  std::optional<Response> next();

  // Bytes received but not yet returned as a response.
  size_t buffered() const { return buffer_.size() - start_; }

  // The length of the literal announced at the end of a line ("{12}",
  // "{12+}", "~{12}"), line break already removed.
  static std::optional<uint64_t> literalLength(std::string_view line);

  // Parses one complete response, line break included.
  static Response parse(std::string_view bytes, const ParserLimits& limits = {});

 private:
  std::optional<size_t> frame();

  ParserLimits limits_;
  std::string buffer_;
  size_t start_ = 0;           // first byte of the response being framed
  size_t scan_ = 0;            // where framing goes on
  uint64_t literalBytes_ = 0;  // literal bytes inside the response so far
  std::optional<size_t> literalEnd_;  // waiting for a literal that ends here
};

}  // namespace quillmere::imap
