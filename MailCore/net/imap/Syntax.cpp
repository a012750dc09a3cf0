/*
 * Reads a server response from left to right through one shared position in the text. consume and
 * consumeWord leave that position alone when nothing matches, while expect and the typed readers
 * throw through fail, possibly after moving it. The typed readers serve callers that know what
 * comes next; value and skipValue take one value of unknown shape. The position never passes the
 * end of the input, and the size subtractions here rely on that.
 */
#include "net/imap/Syntax.h"

#include <string>

#include "base/ASCII.h"
#include "base/WholeNumber.h"
#include "net/imap/ImapError.h"

namespace quillmere::imap {
namespace {

bool isAtomChar(char c, bool allowBracket) {
  // Where char is signed, bytes from 0x80 up would be negative and fail the next test; as unsigned
  // they count as atom characters.
  auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u == 0x7f) return false;
  switch (c) {
    case '(': case ')': case '{': case '"': return false;
    // Normally "]" ends an atom, so a bracketed code such as "[UIDNEXT 5]" can be read up to its
    // closing bracket.
    case ']': return allowBracket;
    default: return true;
  }
}

}  // namespace

std::optional<std::string> Value::string() const {
  if (type == Type::string || type == Type::atom) return text;
  return std::nullopt;
}

void Cursor::fail(const char* what) const {
  throw ImapError(ImapError::Kind::protocol,
                  std::string("malformed server response: ") + what + " at byte " + std::to_string(position_));
}

bool Cursor::consume(char c) {
  if (atEnd() || input_[position_] != c) return false;
  ++position_;
  return true;
}

void Cursor::expect(char c) {
  if (!consume(c)) {
    // fail does not return, so the cases need no break.
    switch (c) {
      case ' ': fail("expected a space");
      case '(': fail("expected \"(\"");
      case ')': fail("expected \")\"");
      case ']': fail("expected \"]\"");
      default: fail("unexpected character");
    }
  }
}

bool Cursor::consumeWord(std::string_view word) {
  // Cannot wrap below zero, since the position is at most the input size.
  if (input_.size() - position_ < word.size()) return false;
  if (!equalsIgnoringASCIICase(input_.substr(position_, word.size()), word)) return false;
  size_t after = position_ + word.size();
  // With "NIL" as the word, "NIL)" matches but "NILS" does not. "[" is an atom character, yet it
  // is let through so that "BODY" matches in front of "[".
  if (after < input_.size() && isAtomChar(input_[after], false) && input_[after] != '[') return false;
  position_ = after;
  return true;
}

std::string Cursor::atom(bool allowBracket) {
  size_t start = position_;
  while (!atEnd() && isAtomChar(input_[position_], allowBracket)) ++position_;
  if (position_ == start) fail("expected an atom");
  return std::string(input_.substr(start, position_ - start));
}

uint64_t Cursor::number64() {
  size_t start = position_;
  while (!atEnd() && input_[position_] >= '0' && input_[position_] <= '9') ++position_;
  if (position_ == start) fail("expected a number");
  auto value = decimalDigits(input_.substr(start, position_ - start));
  // The digits are known to be there, so a missing value here means that they do not fit in 64
  // bits.
  if (!value) fail("number too large");
  return *value;
}

uint32_t Cursor::number32() {
  uint64_t value = number64();
  if (value > UINT32_MAX) fail("number too large");
  return static_cast<uint32_t>(value);
}

std::string Cursor::quoted() {
  expect('"');
  std::string out;
  while (true) {
    // A quoted string cannot span lines, so a line break fails even straight after a backslash.
    if (atLineEnd()) fail("unterminated quoted string");
    char c = input_[position_++];
    if (c == '"') return out;
    if (c == '\\') {
      if (atLineEnd()) fail("unterminated quoted string");
      // The backslash is dropped and the next character kept as it is, so an escaped quote does
      // not end the string.
      c = input_[position_++];
    }
    out.push_back(c);
  }
}

std::string Cursor::literal() {
  consume('~');  // literal8 (BINARY) has the same framing
  expect('{');
  uint64_t length = number64();
  // The "+" of a non-synchronising literal is optional and changes nothing here.
  consume('+');
  expect('}');
  consume('\r');
  expect('\n');
  // Compares with what is left rather than adding to the position, which a huge length could
  // overflow. In "{5}" plus a line break, at least five bytes must follow; they may include line
  // breaks and quotes.
  if (input_.size() - position_ < length) fail("literal runs past the response");
  std::string out(input_.substr(position_, length));
  position_ += length;
  return out;
}

std::string Cursor::string() {
  if (peek() == '"') return quoted();
  if (peek() == '{' || peek() == '~') return literal();
  fail("expected a string");
}

std::optional<std::string> Cursor::nstring() {
  // Tested first because string() would refuse a bare NIL. A quoted "NIL" begins with a quote and
  // stays a string.
  if (consumeWord("NIL")) return std::nullopt;
  return string();
}

std::string Cursor::astring() {
  if (peek() == '"' || peek() == '{') return string();
  return atom(true);
}

Value Cursor::value() { return value(0); }

Value Cursor::value(int depth) {
  Value v;
  char c = peek();
  if (c == '(') {
    // Only lists count towards the limit: with a limit of 2, "((a))" is read and a third open
    // parenthesis throws.
    if (depth >= maxDepth_) fail("lists nested too deeply");
    ++position_;
    v.type = Value::Type::list;
    while (!consume(')')) {
      if (!v.items.empty()) {
        // Servers separate items with one space; tolerate a missing one
        // before a nested list as some do after a closing parenthesis.
        if (!consume(' ') && peek() != '(') fail("expected a space");
      }
      if (atLineEnd()) fail("unterminated list");
      v.items.push_back(value(depth + 1));
    }
    return v;
  }
  if (c == '"' || c == '{' || c == '~') {
    v.type = Value::Type::string;
    v.text = string();
    return v;
  }
  // A fresh Value already has type nil. A longer word such as "NILS" falls through and becomes an
  // atom.
  if (consumeWord("NIL")) return v;
  v.type = Value::Type::atom;
  v.text = atom();
  // Attribute names like BODY[HEADER.FIELDS (A B)]<0> inside unknown data.
  if (peek() == '[') {
    size_t close = input_.find(']', position_);
    if (close == std::string_view::npos) fail("unterminated section");
    v.text.append(input_.substr(position_, close + 1 - position_));
    position_ = close + 1;
    if (peek() == '<') {
      size_t end = input_.find('>', position_);
      if (end == std::string_view::npos) fail("unterminated origin");
      v.text.append(input_.substr(position_, end + 1 - position_));
      position_ = end + 1;
    }
  }
  return v;
}

// Counts open parentheses instead of recursing. For "(a (b))" the depth goes 1, 2, 1, 0, and the
// value ends when it is back at 0. Spaces inside a list are passed over freely, so spacing is
// checked less strictly than in value().
void Cursor::skipValue() {
  size_t depth = 0;
  while (true) {
    if (atLineEnd()) fail("unterminated value");
    char c = peek();
    if (c == '(') {
      ++position_;
      ++depth;
      continue;
    }
    if (c == ')' || c == ' ') {
      // At depth 0 a space or ")" cannot begin a value.
      if (depth == 0) fail("expected a value");
      ++position_;
      if (c == ' ') continue;
      --depth;
    } else {
      value(maxDepth_);  // a string, NIL or an atom: never a list at this depth
    }
    if (depth == 0) return;
  }
}

std::string Cursor::restOfLine() {
  size_t start = position_;
  while (!atLineEnd()) ++position_;
  return std::string(input_.substr(start, position_ - start));
}

void Cursor::endOfLine() {
  consume(' ');  // a trailing space before the line break is common enough
  consume('\r');
  // The line feed is required, so input that simply ends here throws.
  if (!consume('\n')) fail("expected the end of the line");
}

}  // namespace quillmere::imap
