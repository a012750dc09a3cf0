#include "text/AnswerLine.h"

#include <algorithm>

#include "base/ICUText.h"
#include "text/Regex.h"

namespace quillmere {
namespace {

const icu::RegexPattern* summaryPattern() {
  static const auto pattern = Regex::compile(AnswerLine::kSummaryPattern, UREGEX_CASE_INSENSITIVE);
  return pattern.get();
}

const icu::RegexPattern* itemPattern() {
  static const auto pattern = Regex::compile(AnswerLine::kItemPattern);
  return pattern.get();
}

// Whether the matcher (none when its pattern did not compile) finds its
// pattern in text; it then holds the match, over text, which must outlive it.
bool finds(icu::RegexMatcher* matcher, const icu::UnicodeString& text) {
  if (!matcher) return false;
  UErrorCode status = U_ZERO_ERROR;
  matcher->reset(text);
  return matcher->find(status) && U_SUCCESS(status);
}

std::unique_ptr<icu::RegexMatcher> matcherOf(const icu::RegexPattern* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern ? pattern->matcher(status) : nullptr);
  if (U_FAILURE(status)) matcher.reset();
  return matcher;
}

// Printable ASCII and tabs. In such a line the patterns' \s is a space or a
// tab, \d an ASCII digit, "." any character, "$" only the line's end, and no
// character outside ASCII folds to a letter of "summary"; the readers below
// rely on each.
bool isPlain(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return (c >= 0x20 && c <= 0x7E) || c == '\t'; });
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSeparator(char c) { return c == '|' || c == ':' || c == '-'; }
bool isTagCharacter(char c) { return isLetter(c) || c == ' ' || c == '(' || c == ')' || c == '/' || c == ','; }

size_t skipSpaces(std::string_view line, size_t i) {
  while (i < line.size() && isSpace(line[i])) ++i;
  return i;
}

// The summary pattern on a plain line. Every quantifier is possessive.
std::optional<int32_t> plainSummaryStart(std::string_view line) {
  size_t i = skipSpaces(line, 0);
  while (i < line.size() && line[i] == '*') ++i;
  i = skipSpaces(line, i);
  constexpr std::string_view kLabel = "summary";
  if (line.size() - i < kLabel.size()) return std::nullopt;
  for (char c : kLabel) {
    if ((line[i] | 0x20) != c) return std::nullopt;  // only a letter's two cases give the same lower bits here
    ++i;
  }
  i = skipSpaces(line, i);
  while (i < line.size() && line[i] == '*') ++i;
  i = skipSpaces(line, i);
  if (i == line.size() || (line[i] != ':' && line[i] != '-')) return std::nullopt;
  return static_cast<int32_t>(skipSpaces(line, i + 1));
}

// The item pattern on a plain line. Backtracking could only change the
// result at the tag word: every other greedy or optional part is followed by
// a part that cannot match what it would give back (a space before a digit
// or separator, a digit before a bracket or separator, and so on), and
// "\s*(.*)$" matches whatever follows the second separator. So the lazy tag
// word is tried from its shortest length up, and the first that a separator
// follows, after spaces, wins.
std::optional<AnswerLine::Item> plainItem(std::string_view line) {
  const size_t n = line.size();
  size_t i = skipSpaces(line, 0);
  if (i < n && (line[i] == '-' || line[i] == '*')) i = skipSpaces(line, i + 1);
  if (i < n && line[i] == '[') ++i;
  const size_t numberStart = i;
  while (i < n && i - numberStart < 2 && isDigit(line[i])) ++i;
  if (i == numberStart) return std::nullopt;
  const size_t numberEnd = i;
  if (i < n && line[i] == ']') ++i;
  i = skipSpaces(line, i);
  if (i == n || !isSeparator(line[i])) return std::nullopt;
  i = skipSpaces(line, i + 1);
  if (i == n || !isLetter(line[i])) return std::nullopt;
  const size_t tagStart = i;
  for (size_t tagEnd = i + 1; tagEnd <= tagStart + 41; ++tagEnd) {
    const size_t separator = skipSpaces(line, tagEnd);
    if (separator < n && isSeparator(line[separator])) {
      const size_t noteStart = skipSpaces(line, separator + 1);
      return AnswerLine::Item{std::string(line.substr(numberStart, numberEnd - numberStart)),
                              std::string(line.substr(tagStart, tagEnd - tagStart)),
                              std::string(line.substr(noteStart))};
    }
    if (tagEnd == n || !isTagCharacter(line[tagEnd])) break;
  }
  return std::nullopt;
}

}  // namespace

AnswerLine::AnswerLine() : summary_(matcherOf(summaryPattern())), item_(matcherOf(itemPattern())) {}
AnswerLine::~AnswerLine() = default;

std::optional<std::string> AnswerLine::summaryText(std::string_view line) {
  if (!isPlain(line)) return summaryTextByPattern(line);
  auto start = plainSummaryStart(line);
  if (!start) return std::nullopt;
  return std::string(line.substr(static_cast<size_t>(*start)));
}

std::optional<AnswerLine::Item> AnswerLine::item(std::string_view line) {
  if (isPlain(line)) return plainItem(line);
  return itemByPattern(line);
}

std::optional<std::string> AnswerLine::summaryTextByPattern(std::string_view line) {
  const icu::UnicodeString unicode = Unicode::fromUTF8(line);
  if (!finds(summary_.get(), unicode)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t end = summary_->end(status);
  if (U_FAILURE(status)) return std::nullopt;
  return Unicode::toUTF8(icu::UnicodeString(unicode, end));
}

std::optional<AnswerLine::Item> AnswerLine::itemByPattern(std::string_view line) {
  const icu::UnicodeString unicode = Unicode::fromUTF8(line);
  if (!finds(item_.get(), unicode)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  Item parts{Unicode::toUTF8(item_->group(1, status)), Unicode::toUTF8(item_->group(2, status)),
             Unicode::toUTF8(item_->group(3, status))};
  if (U_FAILURE(status)) return std::nullopt;
  return parts;
}

}  // namespace quillmere
