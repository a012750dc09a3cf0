/*
 * Reads inline Markdown into runs of text with strong, emphasis, code and link styles, using
 * CommonMark's delimiter stack. The parser scans the text once and appends nodes for text, code
 * spans, delimiter runs and opening brackets. A "]" that completes a link resolves the emphasis
 * inside it at once; the rest is resolved at the end of the text. Styles are recorded as ranges of
 * node indices, so nodes must not be removed or reordered. A last pass turns the ranges into runs.
 * parse() checks the encoding first, because the parser decodes without handling errors.
 */
#include "assistant/InlineMarkdown.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <map>
#include <set>
#include <tuple>

#include "base/ASCII.h"
#include "base/Unicode.h"

namespace quillmere::InlineMarkdown {

namespace {

// Escapes and the flanking rules both rest on this set: "\*" gives a plain star, while "\a" keeps
// its backslash.
bool isASCIIPunctuation(unsigned char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// The characters that end a plain stretch of text.
bool isSpecial(char c) { return c == '\\' || c == '`' || c == '*' || c == '_' || c == '!' || c == '[' || c == ']'; }

// The text is valid UTF-8 here, so the code points decode cleanly; the ends
// of the text count as white space, as CommonMark reads them.
UChar32 pointBefore(std::string_view text, size_t at) {
  if (at == 0) return U' ';
  int32_t offset = static_cast<int32_t>(at);
  UChar32 point = 0;
  U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, offset, point);
  return point;
}

UChar32 pointAt(std::string_view text, size_t at) {
  if (at >= text.size()) return U' ';
  int32_t offset = static_cast<int32_t>(at);
  UChar32 point = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), offset, static_cast<int32_t>(text.size()), point);
  return point;
}

bool isWhiteSpace(UChar32 point) { return u_isUWhiteSpace(point); }
// Symbols count as punctuation beyond ASCII too, so "€" beside a star acts as "$" does.
bool isPunctuation(UChar32 point) {
  if (point < 0x80) return isASCIIPunctuation(static_cast<unsigned char>(point));
  return (U_GET_GC_MASK(point) & (U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

// A piece of the text in source order. Links between nodes are indices, because growth of the
// vector can move the nodes. A delimiter's text shrinks with its count, and what is left at the
// end is shown literally.
struct Node {
  enum class Kind { text, delimiter, code, opener };
  Kind kind = Kind::text;
  std::string text;
  // Delimiter runs: the character, what is left of the run and what it was.
  char delimiter = 0;
  int count = 0, original = 0;
  bool canOpen = false, canClose = false;
  // The delimiter stack, by node index.
  int previous = -1, next = -1;
};

// An opening bracket waiting for its "]". An inactive one stays on the stack so that its "]" still
// pairs with it, but makes no link.
struct Bracket {
  int node;
  bool image;
  bool active = true;
};

struct Span {
  int from, to;  // nodes, inclusive
};

// Holds only a view, so the text must outlive the parser. run() is meant for one call, since
// nothing resets the nodes and ranges it fills.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<Run> run() {
    size_t at = 0;
    while (at < text_.size()) at = step(at);
    // -1 lies below every node index, so all delimiters still on the stack are resolved.
    processEmphasis(-1);
    return runs();
  }

 private:
  size_t step(size_t at) {
    const char c = text_[at];
    if (c == '\\') {
      if (at + 1 < text_.size() && isASCIIPunctuation(static_cast<unsigned char>(text_[at + 1]))) {
        // Stored as text, the escaped character can no longer open or close anything.
        appendText(text_.substr(at + 1, 1));
        return at + 2;
      }
      appendText("\\");
      return at + 1;
    }
    if (c == '`') return codeSpan(at);
    if (c == '*' || c == '_') return delimiterRun(at);
    if (c == '!' && at + 1 < text_.size() && text_[at + 1] == '[') {
      brackets_.push_back({push(Node::Kind::opener, "!["), true});
      return at + 2;
    }
    if (c == '[') {
      brackets_.push_back({push(Node::Kind::opener, "["), false});
      return at + 1;
    }
    if (c == ']') return closeBracket(at);
    // Starting one byte on guarantees progress for a "!" without "[", the one special character
    // that gets this far.
    size_t end = at + 1;
    while (end < text_.size() && !isSpecial(text_[end])) ++end;
    appendText(text_.substr(at, end - at));
    return end;
  }

  int push(Node::Kind kind, std::string_view text) {
    Node node;
    node.kind = kind;
    node.text = text;
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }

  // Joins neighbouring text into one node; an empty text node pushed after a link makes later text
  // join that one instead.
  void appendText(std::string_view text) {
    if (!nodes_.empty() && nodes_.back().kind == Node::Kind::text) {
      nodes_.back().text += text;
    } else {
      push(Node::Kind::text, text);
    }
  }

  size_t runLength(size_t at, char c) const {
    size_t end = at;
    while (end < text_.size() && text_[end] == c) ++end;
    return end - at;
  }

  // A run of n backticks opens a code span closed by the next run of exactly
  // n; without one the backticks are text. A length that found no closer
  // finds none later either, since searches only move forward.
  size_t codeSpan(size_t at) {
    const size_t length = runLength(at, '`');
    const size_t start = at + length;
    if (!unclosedCodeLengths_.contains(length)) {
      for (size_t scan = start; scan < text_.size();) {
        if (text_[scan] != '`') {
          ++scan;
          continue;
        }
        const size_t closer = runLength(scan, '`');
        if (closer == length) {
          std::string_view content = text_.substr(start, scan - start);
          // One space on each side is padding, unless the span is all spaces.
          if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
              content.find_first_not_of(' ') != std::string_view::npos) {
            content = content.substr(1, content.size() - 2);
          }
          push(Node::Kind::code, content);
          return scan + closer;
        }
        // A run of another length is content and is skipped whole: "`a``b`" is one span holding
        // "a``b".
        scan += closer;
      }
      unclosedCodeLengths_.insert(length);
    }
    appendText(text_.substr(at, length));
    return start;
  }

  size_t delimiterRun(size_t at) {
    const char c = text_[at];
    const size_t length = runLength(at, c);
    const UChar32 before = pointBefore(text_, at), after = pointAt(text_, at + length);
    // In "a *b*" the first star has a space before and "b" after, so it can only open. The last
    // has "b" before and the end of the text, read as a space, after, so it can only close.
    const bool leftFlanking =
        !isWhiteSpace(after) && (!isPunctuation(after) || isWhiteSpace(before) || isPunctuation(before));
    const bool rightFlanking =
        !isWhiteSpace(before) && (!isPunctuation(before) || isWhiteSpace(after) || isPunctuation(after));
    const int index = push(Node::Kind::delimiter, text_.substr(at, length));
    // Nothing may be pushed while this reference is in use, as growth of the vector would leave it
    // dangling.
    Node& node = nodes_[index];
    node.delimiter = c;
    node.count = node.original = static_cast<int>(length);
    if (c == '*') {
      node.canOpen = leftFlanking;
      node.canClose = rightFlanking;
    } else {
      // Underscores are stricter inside words: in "snake_case" the run flanks on both sides with
      // letters around it, so it neither opens nor closes.
      node.canOpen = leftFlanking && (!rightFlanking || isPunctuation(before));
      node.canClose = rightFlanking && (!leftFlanking || isPunctuation(after));
    }
    node.previous = top_;
    if (top_ >= 0) nodes_[top_].next = index;
    top_ = index;
    return at + length;
  }

  // "](target)" or "](target \"title\")" after a bracket; the position after
  // it and the target, else nothing.
  std::optional<std::pair<size_t, std::string>> inlineLink(size_t at) const {
    if (at >= text_.size() || text_[at] != '(') return std::nullopt;
    size_t p = skipSpace(at + 1);
    std::string target;
    if (p < text_.size() && text_[p] == '<') {
      size_t end = p + 1;
      // The length limit keeps an unclosed "<" from being searched to the end of the text.
      for (; end < text_.size() && end - p <= kMaximumTarget; ++end) {
        const char c = text_[end];
        if (c == '\\' && end + 1 < text_.size() && isASCIIPunctuation(static_cast<unsigned char>(text_[end + 1]))) {
          target += text_[++end];
        } else if (c == '>' || c == '<' || c == '\n') {
          break;
        } else {
          target += c;
        }
      }
      if (end >= text_.size() || text_[end] != '>') return std::nullopt;
      p = end + 1;
    } else {
      // Parentheses in a bare target must balance: "(a(b)c)" gives "a(b)c", because the last ")"
      // is met at depth 0 and ends the target.
      int depth = 0;
      size_t end = p;
      for (; end < text_.size() && end - p <= kMaximumTarget; ++end) {
        const unsigned char c = static_cast<unsigned char>(text_[end]);
        if (c <= 0x20 || c == 0x7F) break;
        if (c == '\\' && end + 1 < text_.size() && isASCIIPunctuation(static_cast<unsigned char>(text_[end + 1]))) {
          target += text_[++end];
          continue;
        }
        if (c == '(') {
          if (++depth > 32) return std::nullopt;
        } else if (c == ')') {
          if (depth == 0) break;
          --depth;
        }
        target += static_cast<char>(c);
      }
      if (end - p > kMaximumTarget || depth != 0) return std::nullopt;
      p = end;
    }
    const size_t beforeTitle = p;
    p = skipSpace(p);
    // A title needs white space before it. It is checked for its closing character and then
    // dropped, as the result carries only the target.
    if (p < text_.size() && p > beforeTitle && (text_[p] == '"' || text_[p] == '\'' || text_[p] == '(')) {
      const char close = text_[p] == '(' ? ')' : text_[p];
      size_t end = p + 1;
      for (; end < text_.size() && end - p <= kMaximumTarget && text_[end] != close; ++end) {
        if (text_[end] == '\\' && end + 1 < text_.size()) ++end;
      }
      if (end >= text_.size() || text_[end] != close) return std::nullopt;
      p = skipSpace(end + 1);
    }
    if (p >= text_.size() || text_[p] != ')') return std::nullopt;
    return std::make_pair(p + 1, std::move(target));
  }

  // Spaces and tabs with at most one line break among them.
  size_t skipSpace(size_t at) const {
    bool lineBreak = false;
    while (at < text_.size()) {
      const char c = text_[at];
      if (c == '\n' && !lineBreak) {
        lineBreak = true;
      } else if (c != ' ' && c != '\t') {
        break;
      }
      ++at;
    }
    return at;
  }

  size_t closeBracket(size_t at) {
    if (brackets_.empty()) {
      appendText("]");
      return at + 1;
    }
    // Copied, because pop_back() destroys the element.
    const Bracket bracket = brackets_.back();
    brackets_.pop_back();
    // The bracket is used up whether or not a link follows. A "[1]" without a target keeps both
    // brackets as text, which lets citation markers come through.
    auto link = bracket.active ? inlineLink(at + 1) : std::nullopt;
    if (!link) {
      appendText("]");
      return at + 1;
    }
    if (bracket.image) {
      // An image stays its own source text, and nothing is loaded.
      nodes_[bracket.node].kind = Node::Kind::text;
      appendText(text_.substr(at, link->first - at));
      return link->first;
    }
    processEmphasis(bracket.node);
    nodes_[bracket.node].kind = Node::Kind::text;
    nodes_[bracket.node].text.clear();
    // A refused target loses the link but keeps its text. With empty link text there is no node to
    // mark.
    if (isAllowedTarget(link->second) && bracket.node + 1 < static_cast<int>(nodes_.size())) {
      links_.push_back({bracket.node + 1, static_cast<int>(nodes_.size()) - 1});
      targets_.push_back(std::move(link->second));
      // Text after the link starts a node of its own, outside the link.
      push(Node::Kind::text, "");
    }
    // No link inside a link: the brackets before this one stay text.
    for (auto& earlier : brackets_)
      if (!earlier.image) earlier.active = false;
    return link->first;
  }

  // Takes the node off the delimiter stack only. It keeps its place and remaining text, so an
  // unmatched star is still shown.
  void unlink(int index) {
    Node& node = nodes_[index];
    if (node.previous >= 0) nodes_[node.previous].next = node.next;
    if (node.next >= 0) nodes_[node.next].previous = node.previous;
    if (top_ == index) top_ = node.previous;
    node.previous = node.next = -1;
  }

  // CommonMark's "process emphasis" over the delimiters above node `bottom`,
  // which then leave the stack.
  void processEmphasis(int bottom) {
    // Goes down to the lowest delimiter above `bottom`, so that closers are taken from left to
    // right.
    int current = top_;
    while (current >= 0 && nodes_[current].previous > bottom) current = nodes_[current].previous;
    if (current >= 0 && current <= bottom) current = -1;
    // Remembers how far down the search has already failed for each kind of closer, so many
    // closers without openers don't repeat it. The key holds what a match depends on: the
    // character, whether the closer can also open, and its original length modulo 3.
    std::map<std::tuple<char, bool, int>, int> openersBottom;
    while (current >= 0) {
      Node& closer = nodes_[current];
      if (!closer.canClose) {
        current = closer.next;
        continue;
      }
      const auto key = std::make_tuple(closer.delimiter, closer.canOpen, closer.original % 3);
      auto bound = openersBottom.find(key);
      const int floor = bound == openersBottom.end() ? bottom : std::max(bottom, bound->second);
      int opener = closer.previous;
      for (; opener > floor; opener = nodes_[opener].previous) {
        const Node& candidate = nodes_[opener];
        if (candidate.delimiter != closer.delimiter || !candidate.canOpen) continue;
        // When either run can both open and close, original lengths that add up to a multiple of 3
        // don't match unless both are multiples. In "*foo**bar*" the "**" can't close the first
        // star, as 1 + 2 = 3; the last star does, and "**" stays literal.
        const bool oddMatch = (candidate.canClose || closer.canOpen) && (candidate.original + closer.original) % 3 == 0 &&
                              !(candidate.original % 3 == 0 && closer.original % 3 == 0);
        if (!oddMatch) break;
      }
      if (opener <= floor) {
        openersBottom[key] = closer.previous;
        const int next = closer.next;
        // A run that can also open stays, since a later closer may match it.
        if (!closer.canOpen) unlink(current);
        current = next;
        continue;
      }
      Node& open = nodes_[opener];
      // "***a***" takes two characters from each side for strong, then goes round again with the
      // one left for emphasis, so "a" gets both.
      const int use = open.count >= 2 && closer.count >= 2 ? 2 : 1;
      (use == 2 ? strong_ : emphasis_).push_back({opener + 1, current - 1});
      while (open.next != current) unlink(open.next);
      // The delimiters between the pair have left the stack by now, so emphasis ranges nest and
      // never cross.
      open.count -= use;
      closer.count -= use;
      open.text.resize(open.count);
      closer.text.resize(closer.count);
      if (open.count == 0) unlink(opener);
      // With characters left, the closer stays current and looks for another opener.
      if (closer.count == 0) {
        const int next = closer.next;
        unlink(current);
        current = next;
      }
    }
    while (top_ > bottom) unlink(top_);
  }

  std::vector<Run> runs() const {
    const size_t count = nodes_.size();
    // Holds changes in depth, summed in the loop below: a span over nodes 1 to 3 adds 1 at index 1
    // and subtracts it at 4. The extra element takes the end of a span that reaches the last node.
    std::vector<int> strong(count + 1, 0), emphasis(count + 1, 0);
    auto mark = [](std::vector<int>& depth, const Span& span) {
      if (span.from > span.to) return;
      depth[span.from] += 1;
      depth[span.to + 1] -= 1;
    };
    for (const auto& span : strong_) mark(strong, span);
    for (const auto& span : emphasis_) mark(emphasis, span);
    std::vector<int> link(count, -1);
    for (size_t i = 0; i < links_.size(); ++i)
      for (int node = links_[i].from; node <= links_[i].to; ++node) link[node] = static_cast<int>(i);

    std::vector<Run> out;
    int strongDepth = 0, emphasisDepth = 0;
    for (size_t i = 0; i < count; ++i) {
      strongDepth += strong[i];
      emphasisDepth += emphasis[i];
      const Node& node = nodes_[i];
      // Link brackets and used-up delimiters are empty by now. The depths are summed before this
      // test, so a change recorded at a skipped node still counts.
      if (node.text.empty()) continue;
      Run run;
      run.strong = strongDepth > 0;
      run.emphasis = emphasisDepth > 0;
      run.code = node.kind == Node::Kind::code;
      if (link[i] >= 0) run.link = targets_[link[i]];
      // Literal delimiters join the text around them: "a * b" comes back as one run.
      if (!out.empty() && out.back().strong == run.strong && out.back().emphasis == run.emphasis &&
          out.back().code == run.code && out.back().link == run.link) {
        out.back().text += node.text;
      } else {
        run.text = node.text;
        out.push_back(std::move(run));
      }
    }
    return out;
  }

  std::string_view text_;
  std::vector<Node> nodes_;
  std::vector<Bracket> brackets_;
  int top_ = -1;  // the delimiter stack's top node
  std::set<size_t> unclosedCodeLengths_;
  std::vector<Span> strong_, emphasis_, links_;
  // Parallel to links_: both are filled together, and the same index belongs to the same link.
  std::vector<std::string> targets_;
};

}  // namespace

std::optional<std::vector<Run>> parse(std::string_view text) {
  // NUL is valid UTF-8, so it needs a test of its own.
  if (text.find('\0') != std::string_view::npos || !Unicode::isValidUTF8(text)) return std::nullopt;
  return Parser(text).run();
}

bool isAllowedTarget(std::string_view target) {
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (unsigned char c : target)
    if (c < 0x20 || c == 0x7F) return false;
  const std::string scheme = asciiLowercased(target.substr(0, colon));
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "quillmere-ref";
}

}  // namespace quillmere::InlineMarkdown
