#include "agent/MCPLine.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/Hex.h"
#include "base/Unicode.h"

namespace quillmere {
namespace {

// The longest request line read.
constexpr size_t kLongestLine = 1 << 20;
// The deepest nesting of a message; the protocol needs a handful of levels.
// The JSON library copies and prints values recursively, so a line nested
// far deeper is refused while it is parsed, before any such value exists.
constexpr int kDeepestNesting = 64;

constexpr size_t npos = std::string_view::npos;

// The UTF-8 byte order mark some writers put first. The JSON library skips
// one at the start of its input, so it must not hide the id from the scan
// here either.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What stands in for a number too large for a double: the largest one,
// which keeps the number's sign and its being whole.
constexpr std::string_view kLargestNumber = "1.7976931348623157e308";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skipSpace(std::string_view text, size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// Just past the string token that starts at text[at] ('"'); npos when it is
// not closed.
size_t stringEnd(std::string_view text, size_t at) {
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return npos;
}

// Just past the value that starts at text[at], found by its delimiters
// only (the JSON parser judges the value itself); npos when it has no end.
size_t valueEnd(std::string_view text, size_t at) {
  if (at >= text.size()) return npos;
  if (text[at] == '"') return stringEnd(text, at);
  if (text[at] == '{' || text[at] == '[') {
    size_t depth = 0;
    while (at < text.size()) {
      char c = text[at];
      if (c == '"') {
        at = stringEnd(text, at);
        if (at == npos) return npos;
        continue;
      }
      if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return at + 1;
      }
      ++at;
    }
    return npos;
  }
  size_t end = at;
  while (end < text.size() && !isSpace(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']') ++end;
  return end == at ? npos : end;
}

// Whether `text` is exactly one JSON number.
bool isNumber(std::string_view text) {
  auto digits = [&](size_t& at) {
    size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
  };
  size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  if (at < text.size() && text[at] == '0') {
    ++at;
  } else if (!digits(at)) {
    return false;
  }
  if (at < text.size() && text[at] == '.' && !digits(++at)) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits(at)) return false;
  }
  return at == text.size();
}

// Whether `number` (one JSON number) is beyond what a double holds.
bool overflows(std::string_view number) {
  return std::isinf(std::strtod(std::string(number).c_str(), nullptr));
}

// `text` with every number too large for a double (1e400, or 400 digits)
// written as the largest double of its sign. The JSON library refuses such a
// number and with it the whole message, which would leave its request
// unanswered; as the largest double, "limit":1e400 still asks for as many as
// there may be. Strings are left as they are.
std::string withFiniteNumbers(std::string_view text) {
  std::string result;
  size_t copied = 0;
  for (size_t at = 0; at < text.size();) {
    char c = text[at];
    if (c == '"') {
      at = stringEnd(text, at);
      if (at == npos) break;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < text.size() && std::string_view("0123456789+-.eE").find(text[end]) != npos) ++end;
    std::string_view token = text.substr(at, end - at);
    if (isNumber(token) && overflows(token)) {
      result.append(text.substr(copied, at - copied));
      if (c == '-') result += '-';
      result.append(kLargestNumber);
      copied = end;
    }
    at = end;
  }
  if (copied == 0) return std::string(text);
  result.append(text.substr(copied));
  return result;
}

// The value of the four hex digits at text[at], or -1 when they are not.
int hexQuad(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    int digit = hexValue(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// `text` with every escaped surrogate that is not one half of a pair
// ("\ud83d" alone, what JavaScript writes for an emoji cut in half) escaped
// as U+FFFD instead. The JSON grammar allows such an escape, but the JSON
// library refuses it and with it the whole message, which would leave its
// request unanswered. Only string tokens change.
std::string withWholeCharacters(std::string_view text) {
  std::string result;
  size_t copied = 0;
  bool inString = false;
  for (size_t at = 0; at < text.size();) {
    char c = text[at];
    if (c == '"') {
      inString = !inString;
      ++at;
      continue;
    }
    if (!inString || c != '\\') {
      ++at;
      continue;
    }
    if (at + 1 >= text.size() || text[at + 1] != 'u') {
      at += 2;  // a one-character escape, or the end
      continue;
    }
    int unit = hexQuad(text, at + 2);
    if (unit < 0) {
      at += 2;  // not an escape the parser takes: it judges the line
      continue;
    }
    if (isHighSurrogate(unit) && text.substr(at + 6, 2) == "\\u" && isLowSurrogate(hexQuad(text, at + 8))) {
      at += 12;
      continue;
    }
    if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      result.append(text.substr(copied, at - copied));
      result.append("\\ufffd");
      copied = at + 6;
    }
    at += 6;
  }
  if (copied == 0) return std::string(text);
  result.append(text.substr(copied));
  return result;
}

// Whether the string token `token` (quotes included) spells `name`.
bool keyIs(std::string_view token, std::string_view name) {
  std::string_view inner = token.substr(1, token.size() - 2);
  if (inner.find('\\') == npos) return inner == name;
  auto decoded = nlohmann::json::parse(token, nullptr, /*allow_exceptions=*/false);
  return decoded.is_string() && decoded.get_ref<const std::string&>() == name;
}

// Where the value of the top-level member `name` of the object `text` lies
// (start, length): the last such member, as the parser keeps the last of
// duplicate keys. Absent when there is none or the text is no object.
std::optional<std::pair<size_t, size_t>> memberValue(std::string_view text, std::string_view name) {
  std::optional<std::pair<size_t, size_t>> found;
  size_t at = skipSpace(text, 0);
  if (at >= text.size() || text[at] != '{') return std::nullopt;
  at = skipSpace(text, at + 1);
  if (at < text.size() && text[at] == '}') return std::nullopt;
  while (at < text.size() && text[at] == '"') {
    size_t keyEnd = stringEnd(text, at);
    if (keyEnd == npos) return std::nullopt;
    std::string_view key = text.substr(at, keyEnd - at);
    at = skipSpace(text, keyEnd);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    size_t start = skipSpace(text, at + 1);
    size_t end = valueEnd(text, start);
    if (end == npos) return std::nullopt;
    if (keyIs(key, name)) found = std::make_pair(start, end - start);
    at = skipSpace(text, end);
    if (at >= text.size() || text[at] != ',') break;
    at = skipSpace(text, at + 1);
  }
  return found;
}

}  // namespace

std::optional<MCPLine> MCPLine::parse(std::string_view bytes) {
  if (bytes.size() > kLongestLine) return std::nullopt;
  // The JSON library refuses bytes that are not UTF-8 and with them the
  // whole request, which would leave it unanswered: each bad sequence reads
  // as U+FFFD instead, as a line read as text would.
  const std::string repairedLine = Unicode::repaired(bytes);
  std::string_view line = repairedLine;
  // The JSON library takes a NUL for the end of the input and would answer
  // `{...}` followed by a NUL and anything at all, which it refuses after a
  // space. JSON has no NUL outside a string nor one unescaped inside.
  if (line.find('\0') != npos) return std::nullopt;
  if (line.starts_with(kByteOrderMark)) {
    line.remove_prefix(kByteOrderMark.size());
    // The library would skip a second one at the start of what it is given.
    if (line.starts_with(kByteOrderMark)) return std::nullopt;
  }
  MCPLine result;
  std::string_view rest = line;
  std::string withoutId;
  if (auto id = memberValue(line, "id")) {
    std::string_view raw = line.substr(id->first, id->second);
    if (isNumber(raw)) {
      result.idText = std::string(raw);
      // The parser reads the rest.
      withoutId = std::string(line.substr(0, id->first)) + "0" + std::string(line.substr(id->first + id->second));
      rest = withoutId;
    } else if (withFiniteNumbers(raw) != raw || withWholeCharacters(raw) != raw) {
      result.idText = std::string(raw);  // the parser still judges it, with its stand-ins
    }
  }
  const std::string text = withWholeCharacters(withFiniteNumbers(rest));
  bool tooDeep = false;
  auto limitDepth = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kDeepestNesting) tooDeep = true;
    return !tooDeep;  // nothing more is kept once the line is refused
  };
  result.message = nlohmann::json::parse(text, limitDepth, /*allow_exceptions=*/false);
  if (tooDeep || result.message.is_discarded() || !result.message.is_object()) return std::nullopt;
  return result;
}

}  // namespace quillmere
