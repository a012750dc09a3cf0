#include "agent/MCPLine.h"

#include <utility>

namespace quillmere {
namespace {

// The longest request line read.
constexpr size_t kLongestLine = 1 << 20;
// The deepest nesting of a message; the protocol needs a handful of levels.
// The JSON library copies and prints values recursively, so a line nested
// far deeper is refused while it is parsed, before any such value exists.
constexpr int kDeepestNesting = 64;

constexpr size_t npos = std::string_view::npos;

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

std::optional<MCPLine> MCPLine::parse(std::string_view line) {
  if (line.size() > kLongestLine) return std::nullopt;
  // The JSON library takes a NUL for the end of the input and would answer
  // `{...}` followed by a NUL and anything at all, which it refuses after a
  // space. JSON has no NUL outside a string nor one unescaped inside.
  if (line.find('\0') != npos) return std::nullopt;
  MCPLine result;
  std::string text(line);
  if (auto id = memberValue(line, "id")) {
    std::string_view raw = line.substr(id->first, id->second);
    if (isNumber(raw)) {
      result.idText = std::string(raw);
      // The parser reads the rest.
      text = std::string(line.substr(0, id->first)) + "0" + std::string(line.substr(id->first + id->second));
    }
  }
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
