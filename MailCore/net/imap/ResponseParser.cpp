#include "net/imap/ResponseParser.h"

#include <algorithm>
#include <string>

#include "base/ASCII.h"
#include "base/WholeNumber.h"
#include "net/imap/FetchParser.h"
#include "net/imap/ImapError.h"
#include "net/imap/Syntax.h"

namespace quillmere::imap {
namespace {

// Buffer room kept between responses; more is released once it is empty.
constexpr size_t kKeptCapacity = 1 << 20;
constexpr size_t kReadSlack = 64 << 10;
// Ends a cut line; the space keeps its last kept bytes from reading as a
// literal announcement.
constexpr std::string_view kCutLineEnd = " \r\n";

[[noreturn]] void tooLarge(const char* what, uint64_t limit) {
  throw ImapError(ImapError::Kind::responseTooLarge,
                  std::string("server response too large: ") + what + " over " + std::to_string(limit) + " bytes");
}

// "{123}" or "{123+}" (or "~{123}") at the end of a line: the length of the
// literal that follows the line break.
}  // namespace

std::optional<uint64_t> ResponseParser::literalLength(std::string_view line) {
  if (line.empty() || line.back() != '}') return std::nullopt;
  size_t open = line.rfind('{');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view digits = line.substr(open + 1, line.size() - open - 2);
  if (!digits.empty() && digits.back() == '+') digits.remove_suffix(1);
  return decimalDigits(digits);
}

namespace {

ResponseCode parseCode(Cursor& c) {
  ResponseCode code;
  code.name = asciiUppercased(c.atom());
  if (c.consume(' ')) {
    // The argument runs to the closing bracket; lists inside it ("[BADCHARSET
    // (UTF-8)]") have no brackets of their own.
    std::string argument;
    while (!c.atLineEnd() && c.peek() != ']') {
      argument.push_back(c.peek());
      c.consume(c.peek());
    }
    code.argument = std::move(argument);
  }
  c.expect(']');
  return code;
}

StatusResponse parseStatusRest(Cursor& c, ResponseStatus status) {
  StatusResponse response;
  response.status = status;
  c.consume(' ');
  if (c.consume('[')) {
    response.code = parseCode(c);
    c.consume(' ');
  }
  response.text = c.restOfLine();
  return response;
}

std::optional<ResponseStatus> statusNamed(const std::string& word) {
  if (word == "OK") return ResponseStatus::ok;
  if (word == "NO") return ResponseStatus::no;
  if (word == "BAD") return ResponseStatus::bad;
  if (word == "BYE") return ResponseStatus::bye;
  if (word == "PREAUTH") return ResponseStatus::preauth;
  return std::nullopt;
}

std::vector<std::string> parseFlagList(Cursor& c) {
  std::vector<std::string> flags;
  c.expect('(');
  while (!c.consume(')')) {
    if (!flags.empty()) c.expectSpace();
    flags.push_back(c.atom());
  }
  return flags;
}

ListData parseList(Cursor& c) {
  ListData list;
  c.expectSpace();
  list.attributes = parseFlagList(c);
  c.expectSpace();
  if (!c.consumeWord("NIL")) {
    std::string delimiter = c.quoted();
    if (delimiter.size() != 1) c.fail("hierarchy delimiter is not one character");
    list.delimiter = delimiter[0];
  }
  c.expectSpace();
  list.name = c.astring();
  if (c.consume(' ')) c.value();  // LIST-EXTENDED data, not used
  return list;
}

UntaggedData parseNumbered(Cursor& c, std::string_view whole) {
  uint32_t number = c.number32();
  c.expectSpace();
  std::string word = asciiUppercased(c.atom());
  if (word == "EXISTS") return MessageNumberData{MessageNumberData::Kind::exists, number};
  if (word == "RECENT") return MessageNumberData{MessageNumberData::Kind::recent, number};
  if (word == "EXPUNGE") return MessageNumberData{MessageNumberData::Kind::expunge, number};
  if (word == "FETCH") {
    c.expectSpace();
    FetchData fetch;
    fetch.sequenceNumber = number;
    try {
      parseFetchAttributes(c, fetch);
    } catch (const ImapError& error) {
      // The response is framed already, so one message the client cannot
      // read never costs the others: it is handed on with what was read,
      // and the rest of its line is passed by.
      if (error.kind() != ImapError::Kind::protocol) throw;
      fetch.noteUnreadable(error.what());
      size_t end = whole.size();
      if (end > 0 && whole[end - 1] == '\n') --end;
      if (end > 0 && whole[end - 1] == '\r') --end;
      c.moveTo(end);
    }
    return fetch;
  }
  c.fail("unknown numbered response");
}

UntaggedData parseUntagged(Cursor& c, std::string_view whole) {
  if (c.peek() >= '0' && c.peek() <= '9') return parseNumbered(c, whole);
  std::string word = asciiUppercased(c.atom());
  if (auto status = statusNamed(word)) return parseStatusRest(c, *status);
  if (word == "CAPABILITY") {
    CapabilityData data;
    while (c.consume(' ')) {
      if (c.atLineEnd()) break;
      data.capabilities.push_back(asciiUppercased(c.atom()));
    }
    return data;
  }
  if (word == "LIST" || word == "LSUB") return parseList(c);
  if (word == "FLAGS") {
    c.expectSpace();
    return FlagsData{parseFlagList(c)};
  }
  if (word == "SEARCH") {
    SearchData data;
    while (c.consume(' ')) {
      if (c.atLineEnd()) break;
      if (c.peek() == '(') {
        c.value();  // (MODSEQ n)
        continue;
      }
      data.numbers.push_back(c.number32());
    }
    return data;
  }
  if (word == "VANISHED") {
    VanishedData data;
    c.expectSpace();
    if (c.consume('(')) {
      if (!c.consumeWord("EARLIER")) c.fail("unknown VANISHED modifier");
      c.expect(')');
      c.expectSpace();
      data.earlier = true;
    }
    data.uidSet = c.atom();
    return data;
  }
  // Anything else (STATUS, ID, NAMESPACE, ENABLED, ...) is kept raw with its
  // literals, up to the final line break.
  OtherData other;
  other.name = word;
  c.consume(' ');
  std::string_view rest = whole.substr(c.position());
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  other.rest = std::string(rest);
  return other;
}

}  // namespace

Response ResponseParser::parse(std::string_view bytes, const ParserLimits& limits) {
  Cursor c(bytes, limits.maxNestingDepth);
  Response response;
  if (c.consume('+')) {
    response.kind = Response::Kind::continuation;
    c.consume(' ');
    response.continuation = c.restOfLine();
    return response;
  }
  if (c.consume('*')) {
    c.expectSpace();
    response.kind = Response::Kind::untagged;
    response.data = parseUntagged(c, bytes);
    if (std::holds_alternative<StatusResponse>(response.data) || std::holds_alternative<OtherData>(response.data)) {
      return response;  // free text may end in something that looked like a literal
    }
    c.endOfLine();
    if (!c.atEnd()) c.fail("unexpected data after the response");
    return response;
  }
  response.kind = Response::Kind::tagged;
  response.tag = c.atom();
  c.expectSpace();
  auto status = statusNamed(asciiUppercased(c.atom()));
  if (!status || *status == ResponseStatus::preauth) c.fail("tagged response without OK, NO, BAD or BYE");
  response.status = parseStatusRest(c, *status);
  return response;
}

void ResponseParser::append(std::string_view bytes) {
  if (start_ == buffer_.size()) {
    // Everything so far was returned. A large literal's room is given back
    // rather than kept for the life of the connection.
    if (buffer_.capacity() > kKeptCapacity) {
      std::string().swap(buffer_);
    } else {
      buffer_.clear();
    }
    scan_ = 0;
    start_ = 0;
  }
  // Drop what has been parsed once it is the larger part of the buffer, so
  // appending stays amortised linear.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    scan_ -= start_;
    if (literalEnd_) *literalEnd_ -= start_;
    start_ = 0;
  }
  bytes.remove_prefix(passBy(bytes));
  buffer_.append(bytes);
}

bool ResponseParser::framingFetch() const {
  // "* <number> FETCH ": the only response whose size a message decides.
  std::string_view head(buffer_.data() + start_, std::min<size_t>(buffer_.size() - start_, 32));
  if (!head.starts_with("* ")) return false;
  size_t i = 2;
  while (i < head.size() && head[i] >= '0' && head[i] <= '9') ++i;
  if (i == 2) return false;
  return head.size() >= i + 7 && equalsIgnoringASCIICase(head.substr(i, 7), " FETCH ");
}

void ResponseParser::noteOversize(std::string why) {
  if (!oversize_.empty()) oversize_ += "; ";
  oversize_ += why;
}

// The literal announced by "{length}" at `open` on the line ending at
// `newline` is replaced by NIL; what of it has arrived is erased and the rest
// is dropped as it arrives.
void ResponseParser::passByLiteral(size_t open, size_t newline, uint64_t length) {
  if (open > scan_ && buffer_[open - 1] == '~') --open;  // literal8
  uint64_t arrived = std::min<uint64_t>(length, buffer_.size() - (newline + 1));
  buffer_.replace(open, newline + 1 + arrived - open, "NIL");
  dropBytes_ = length - arrived;
  scan_ = open + 3;
  noteOversize("a literal of " + std::to_string(length) + " bytes passed by");
}

// The line being framed runs past the buffer limit at `lineEnd` (exclusive):
// it is cut there and the rest of it, with any literal it announces, dropped.
void ResponseParser::cutLine(size_t lineEnd) {
  std::string rest = buffer_.substr(lineEnd);
  buffer_.resize(lineEnd);
  droppingLine_ = true;
  lineCut_ = true;
  // A literal announced at the line's end may start before the cut.
  size_t kept = std::min<size_t>(lineEnd - scan_, 32);
  droppedLineTail_.assign(buffer_, lineEnd - kept, kept);
  noteOversize("a line over " + std::to_string(limits_.bufferLimit) + " bytes cut");
  rest.erase(0, passBy(rest));
  buffer_.append(rest);
}

// Drops what belongs to a passed-by literal or cut line from the front of
// `bytes`; returns how many bytes it dropped.
size_t ResponseParser::passBy(std::string_view bytes) {
  size_t used = 0;
  while (used < bytes.size()) {
    if (dropBytes_ > 0) {
      uint64_t n = std::min<uint64_t>(dropBytes_, bytes.size() - used);
      dropBytes_ -= n;
      used += n;
      continue;
    }
    if (!droppingLine_) break;
    size_t newline = bytes.find('\n', used);
    std::string_view piece = bytes.substr(used, newline == std::string_view::npos ? std::string_view::npos : newline - used);
    droppedLineTail_ += piece.substr(piece.size() > 32 ? piece.size() - 32 : 0);
    if (droppedLineTail_.size() > 32) droppedLineTail_.erase(0, droppedLineTail_.size() - 32);
    if (newline == std::string_view::npos) return bytes.size();
    used = newline + 1;
    std::string_view tail = droppedLineTail_;
    if (!tail.empty() && tail.back() == '\r') tail.remove_suffix(1);
    auto length = literalLength(tail);
    droppedLineTail_.clear();
    if (length) {
      dropBytes_ = *length;
      continue;
    }
    // The cut response ends here.
    droppingLine_ = false;
    buffer_ += kCutLineEnd;
  }
  return used;
}

std::optional<size_t> ResponseParser::frame() {
  while (true) {
    if (literalEnd_) {
      if (buffer_.size() < *literalEnd_) return std::nullopt;
      scan_ = *literalEnd_;
      literalEnd_.reset();
    }
    if (droppingLine_ || dropBytes_ > 0) return std::nullopt;
    size_t newline = buffer_.find('\n', scan_);
    size_t lineBytes = (newline == std::string::npos ? buffer_.size() : newline + 1) - start_ - literalBytes_;
    // A cut response ends at the line end it was given: nothing to check.
    if (lineBytes > limits_.bufferLimit && !lineCut_) {
      if (!framingFetch()) tooLarge("response line", limits_.bufferLimit);
      cutLine(std::max<size_t>(scan_, start_ + literalBytes_ + limits_.bufferLimit - kCutLineEnd.size()));
      continue;
    }
    if (newline == std::string::npos) return std::nullopt;

    std::string_view line(buffer_.data() + scan_, newline - scan_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto length = literalLength(line)) {
      uint64_t total = newline + 1 - start_ + *length;
      if (*length > limits_.literalSizeLimit || total > limits_.responseSizeLimit) {
        if (!framingFetch()) {
          if (*length > limits_.literalSizeLimit) tooLarge("literal", limits_.literalSizeLimit);
          tooLarge("response", limits_.responseSizeLimit);
        }
        passByLiteral(scan_ + line.rfind('{'), newline, *length);
        continue;
      }
      literalBytes_ += *length;
      literalEnd_ = newline + 1 + *length;
      // A fetched body arrives without regrowing (the slack holds the rest of
      // the read that ends it).
      buffer_.reserve(*literalEnd_ + kReadSlack);
      continue;
    }
    scan_ = newline + 1;
    literalBytes_ = 0;
    return newline + 1;
  }
}

std::optional<Response> ResponseParser::next() {
  auto end = frame();
  if (!end) return std::nullopt;
  std::string_view bytes(buffer_.data() + start_, *end - start_);
  start_ = *end;
  Response response = parse(bytes, limits_);
  if (!oversize_.empty()) {
    if (auto fetch = std::get_if<FetchData>(&response.data)) fetch->noteUnreadable(oversize_);
    oversize_.clear();
    lineCut_ = false;
  }
  return response;
}

}  // namespace quillmere::imap
