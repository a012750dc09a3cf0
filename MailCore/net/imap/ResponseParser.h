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
// response in order. Malformed input throws ImapError (protocol), input over
// the limits throws ImapError (responseTooLarge) as soon as it is seen; after
// a throw the stream has lost its framing and the parser must not be used
// again. A FETCH response over the limits is the exception: one message too
// large to hold must not cost the connection, so its over-size literals are
// passed by unbuffered (the attribute reads as NIL) and an over-long line is
// cut at the limit and the rest of it passed by; the response comes back with
// what was kept and the reason in FetchData::unreadable.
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
  bool framingFetch() const;
  void passByLiteral(size_t open, size_t newline, uint64_t length);
  void cutLine(size_t lineEnd);
  size_t passBy(std::string_view bytes);
  void noteOversize(std::string why);

  ParserLimits limits_;
  std::string buffer_;
  size_t start_ = 0;           // first byte of the response being framed
  size_t scan_ = 0;            // where framing goes on
  uint64_t literalBytes_ = 0;  // literal bytes inside the response so far
  std::optional<size_t> literalEnd_;  // waiting for a literal that ends here

  // Passing by part of an over-size FETCH response (see above): bytes still
  // to drop of a literal, whether the rest of a cut line is being dropped,
  // whether the response being framed was cut, the last bytes of the cut
  // line (for a literal announced at its end), and what was dropped.
  uint64_t dropBytes_ = 0;
  bool droppingLine_ = false;
  bool lineCut_ = false;
  std::string droppedLineTail_;
  std::string oversize_;
};

}  // namespace quillmere::imap
