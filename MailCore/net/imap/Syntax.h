#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::imap {

// A parsed IMAP value of no known shape: NIL, an atom, a string (quoted or
// literal) or a parenthesised list. Used where the grammar is a nested list
// (ENVELOPE, BODYSTRUCTURE) and for attributes the client does not know.
struct Value {
  enum class Type { nil, atom, string, list };
  Type type = Type::nil;
  std::string text;
  std::vector<Value> items;

  bool isNil() const { return type == Type::nil; }
  bool isList() const { return type == Type::list; }
  bool isString() const { return type == Type::string || type == Type::atom; }
  // The text of a string or atom; absent for NIL and lists.
  std::optional<std::string> string() const;
};

// Reads the syntax of one complete response (its literals included). Every
// failure throws ImapError of kind protocol; nesting deeper than maxDepth
// throws too, so hostile input cannot exhaust the stack.
class Cursor {
 public:
  Cursor(std::string_view input, int maxDepth) : input_(input), maxDepth_(maxDepth) {}

  bool atEnd() const { return position_ >= input_.size(); }
  bool atLineEnd() const { return atEnd() || input_[position_] == '\r' || input_[position_] == '\n'; }
  char peek() const { return atEnd() ? '\0' : input_[position_]; }
  size_t position() const { return position_; }

  bool consume(char c);
  void expect(char c);
  void expectSpace() { expect(' '); }
  // Consumes `word` (case-insensitive) when it stands next, followed by a
  // character that cannot continue an atom.
  bool consumeWord(std::string_view word);

  // 1*ATOM-CHAR. Flags ("\Seen", "\*") are atoms here. `allowBracket` lets
  // "]" through, as ASTRING-CHAR does.
  std::string atom(bool allowBracket = false);
  uint32_t number32();
  uint64_t number64();
  std::string quoted();
  std::string literal();
  std::string string();                  // quoted or literal
  std::optional<std::string> nstring();  // NIL, quoted or literal
  std::string astring();                 // atom (with "]") or string
  Value value();
  // Steps over one value of any shape without building it and without
  // recursion, however deeply its lists nest, so a value that value()
  // refuses can be passed by. Throws when the value is not well formed.
  void skipValue();
  // Goes back (or forward) to a position seen before.
  void moveTo(size_t position) { position_ = position < input_.size() ? position : input_.size(); }
  // The rest of the current line, without the line break.
  std::string restOfLine();
  // Skips the line break that ends the response; anything after it is left.
  void endOfLine();

  [[noreturn]] void fail(const char* what) const;

 private:
  Value value(int depth);

  std::string_view input_;
  size_t position_ = 0;
  int maxDepth_;
};

}  // namespace quillmere::imap
