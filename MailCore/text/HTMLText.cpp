#include "text/HTMLText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "base/Unicode.h"
#include "text/Regex.h"

namespace quillmere::HTMLText {
namespace {

using icu::UnicodeString;
constexpr int32_t kNotFound = -1;

// Steps 1, 3 and 6 of plainText are written by hand rather than with the
// regular expressions that state them,
//   <(style|script|head|title)[^>]*>.*?</\1>|<!--.*?-->
//   <[^>]+>
//   \n[ \t]*(\n[ \t]*)+
// with the same matches: a backtracking engine needs time quadratic in the
// text for many unclosed openers or stray "<" (hostile mail can send a
// megabyte of them) and a stack that grows with long blocks or runs of blank
// lines. Here every search remembers where it ended, so each step is linear.

// An empty text that can grow to capacity without moving: the steps build
// their results by appending and never make the text longer.
UnicodeString withCapacity(int32_t capacity) { return UnicodeString(capacity, UChar32(0), 0); }

// The result of a step that built out from text up to copied: the text itself
// (shared, not copied) when nothing was replaced, else out with the rest.
UnicodeString finished(UnicodeString& out, const UnicodeString& text, int32_t copied) {
  if (copied == 0) return text;
  out.append(text, copied, text.length() - copied);
  return std::move(out);
}

// ASCII letters ignore case as the case-insensitive pattern does; the long s
// (U+017F) folds to "s" there too.
bool equalsIgnoringCase(char16_t c, char letter) {
  if (c < 0x80) return (c | 0x20) == letter;
  return letter == 's' && c == 0x017F;
}

bool hasNameAt(const UnicodeString& text, int32_t at, std::string_view name) {
  if (at + static_cast<int32_t>(name.size()) > text.length()) return false;
  for (size_t k = 0; k < name.size(); ++k) {
    if (!equalsIgnoringCase(text.charAt(at + static_cast<int32_t>(k)), name[k])) return false;
  }
  return true;
}

// A forward-only search that remembers its last answer: asking again from a
// later start that the last answer still covers costs nothing.
template <class Finder>
class CachedSearch {
 public:
  explicit CachedSearch(Finder finder) : finder_(std::move(finder)) {}
  int32_t from(int32_t start) {
    if (searched_ && start >= lastStart_ && (lastFound_ == kNotFound || lastFound_ >= start)) return lastFound_;
    searched_ = true;
    lastStart_ = start;
    lastFound_ = finder_(start);
    return lastFound_;
  }

 private:
  Finder finder_;
  bool searched_ = false;
  int32_t lastStart_ = 0;
  int32_t lastFound_ = kNotFound;
};

UnicodeString removingBlocksAndComments(const UnicodeString& text) {
  static constexpr std::array<std::string_view, 4> kNames = {"style", "script", "head", "title"};
  const int32_t length = text.length();
  auto closingTagFinder = [&text, length](std::string_view name) {
    return [&text, length, name](int32_t start) {
      const int32_t tagLength = static_cast<int32_t>(name.size()) + 3;
      for (int32_t at = text.indexOf(u'<', start); at != kNotFound && at + tagLength <= length; at = text.indexOf(u'<', at + 1)) {
        if (text.charAt(at + 1) == u'/' && hasNameAt(text, at + 2, name) && text.charAt(at + tagLength - 1) == u'>') return at;
      }
      return kNotFound;
    };
  };
  std::array closing = {CachedSearch(closingTagFinder(kNames[0])), CachedSearch(closingTagFinder(kNames[1])),
                        CachedSearch(closingTagFinder(kNames[2])), CachedSearch(closingTagFinder(kNames[3]))};
  CachedSearch nextGreaterThan([&text](int32_t start) { return text.indexOf(u'>', start); });
  CachedSearch commentEnd([&text](int32_t start) { return text.indexOf(UnicodeString(u"-->"), start); });

  UnicodeString out = withCapacity(length);
  int32_t copied = 0;
  for (int32_t at = text.indexOf(u'<'); at != kNotFound; at = text.indexOf(u'<', at + 1)) {
    if (at < copied) continue;
    int32_t matchEnd = kNotFound;
    for (size_t k = 0; k < kNames.size(); ++k) {
      if (!hasNameAt(text, at + 1, kNames[k])) continue;
      int32_t openEnd = nextGreaterThan.from(at + 1 + static_cast<int32_t>(kNames[k].size()));
      if (openEnd == kNotFound) break;
      int32_t close = closing[k].from(openEnd + 1);
      if (close != kNotFound) matchEnd = close + static_cast<int32_t>(kNames[k].size()) + 3;
      break;
    }
    if (matchEnd == kNotFound && text.compare(at + 1, 3, UnicodeString(u"!--")) == 0) {
      int32_t end = commentEnd.from(at + 4);
      if (end != kNotFound) matchEnd = end + 3;
    }
    if (matchEnd == kNotFound) continue;
    out.append(text, copied, at - copied);
    copied = matchEnd;
    at = matchEnd - 1;
  }
  return finished(out, text, copied);
}

UnicodeString removingTags(const UnicodeString& text) {
  const int32_t length = text.length();
  UnicodeString out = withCapacity(length);
  int32_t copied = 0;
  int32_t greaterThan = kNotFound;
  for (int32_t at = text.indexOf(u'<'); at != kNotFound; at = text.indexOf(u'<', at + 1)) {
    if (at < copied) continue;
    if (greaterThan <= at) {
      greaterThan = text.indexOf(u'>', at + 1);
      if (greaterThan == kNotFound) break;  // no tag can close after here
    }
    if (greaterThan == at + 1) continue;  // "<>" holds no tag
    out.append(text, copied, at - copied);
    copied = greaterThan + 1;
    at = greaterThan;
  }
  return finished(out, text, copied);
}

UnicodeString collapsingBlankLines(const UnicodeString& text) {
  const int32_t length = text.length();
  UnicodeString out = withCapacity(length);
  int32_t copied = 0;
  for (int32_t at = text.indexOf(u'\n'); at != kNotFound;) {
    int32_t end = at + 1;
    int lineFeeds = 1;
    for (; end < length; ++end) {
      char16_t c = text.charAt(end);
      if (c == u'\n') {
        ++lineFeeds;
      } else if (c != u' ' && c != u'\t') {
        break;
      }
    }
    if (lineFeeds >= 2) {
      out.append(text, copied, at - copied);
      out.append(u"\n\n", 2);
      copied = end;
    }
    at = end < length ? text.indexOf(u'\n', end) : kNotFound;
  }
  return finished(out, text, copied);
}

// Replacements here are never longer than what they replace.
UnicodeString replacingEvery(const UnicodeString& text, const UnicodeString& target, const UnicodeString& replacement) {
  UnicodeString out = withCapacity(text.length());
  int32_t copied = 0;
  for (int32_t at = text.indexOf(target); at != kNotFound; at = text.indexOf(target, copied)) {
    out.append(text, copied, at - copied);
    out.append(replacement);
    copied = at + target.length();
  }
  return finished(out, text, copied);
}

const std::vector<std::pair<UnicodeString, UnicodeString>>& namedEntities() {
  // Applied in this order, "&amp;" early, so a doubly escaped "&amp;lt;" ends as "<".
  static const std::vector<std::pair<UnicodeString, UnicodeString>> entities = {
      {u"&nbsp;", u" "},       {u"&amp;", u"&"},        {u"&lt;", u"<"},         {u"&gt;", u">"},
      {u"&quot;", u"\""},      {u"&apos;", u"'"},       {u"&#39;", u"'"},        {u"&mdash;", u"\u2014"},
      {u"&ndash;", u"\u2013"}, {u"&hellip;", u"\u2026"}, {u"&rsquo;", u"\u2019"}, {u"&lsquo;", u"\u2018"},
      {u"&ldquo;", u"\u201C"}, {u"&rdquo;", u"\u201D"}, {u"&copy;", u"\u00A9"},  {u"&reg;", u"\u00AE"},
      {u"&trade;", u"\u2122"}, {u"&zwnj;", u""},        {u"&zwj;", u""},         {u"&shy;", u""}};
  return entities;
}

// A numeric reference's scalar value; absent when the digits do not form a
// number in the base, the number needs more than 32 bits, or it is not a
// Unicode scalar value.
std::optional<UChar32> referencedScalar(const UnicodeString& digits, bool hexadecimal) {
  const uint64_t base = hexadecimal ? 16 : 10;
  uint64_t value = 0;
  for (int32_t i = 0; i < digits.length(); ++i) {
    char16_t c = digits.charAt(i);
    uint64_t digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (hexadecimal && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (hexadecimal && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<UChar32>(value);
}

UnicodeString decodingReferences(const UnicodeString& input) {
  if (input.indexOf(u'&') == kNotFound) return input;
  UnicodeString text = input;
  for (const auto& [entity, replacement] : namedEntities()) {
    if (text.indexOf(entity) != kNotFound) text = replacingEvery(text, entity, replacement);
  }

  static const auto numeric = Regex::compile("&#(x?)([0-9a-fA-F]+);");
  if (!numeric) return text;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(numeric->matcher(text, status));
  if (U_FAILURE(status)) return text;
  // Each reference is decoded on its own, so building the result front to
  // back gives what replacing from the last match to the first gives.
  UnicodeString out = withCapacity(text.length());
  int32_t copied = 0;
  while (matcher->find(status) && U_SUCCESS(status)) {
    auto scalar = referencedScalar(matcher->group(2, status), matcher->group(1, status).length() == 1);
    if (U_FAILURE(status)) return text;
    if (!scalar) continue;
    int32_t start = matcher->start(status);
    out.append(text, copied, start - copied);
    out.append(*scalar);
    copied = matcher->end(status);
  }
  if (U_FAILURE(status)) return text;
  return finished(out, text, copied);
}

UnicodeString trimmingWhiteSpace(const UnicodeString& text) {
  int32_t start = 0;
  int32_t end = text.length();
  while (start < end) {
    UChar32 c = text.char32At(start);
    if (!u_isUWhiteSpace(c)) break;
    start += U16_LENGTH(c);
  }
  while (end > start) {
    UChar32 c = text.char32At(end - 1);
    if (!u_isUWhiteSpace(c)) break;
    end -= U16_LENGTH(c);
  }
  return UnicodeString(text, start, end - start);
}

}  // namespace

std::string plainText(std::string_view html) {
  if (html.empty()) return {};
  static const auto lineBreaks =
      Regex::compile("<br\\s*/?>|</(p|div|tr|li|h[1-6]|table|blockquote)>", UREGEX_CASE_INSENSITIVE);
  static const auto horizontalSpace = Regex::compile("[ \\t\\x{00A0}\\x{200B}\\x{200C}\\x{034F}\\x{FEFF}]+");

  UnicodeString text = Unicode::fromUTF8(html);
  text = removingBlocksAndComments(text);
  text = Regex::replacingAll(lineBreaks.get(), text, UnicodeString(u"\n"));
  text = removingTags(text);
  text = decodingReferences(text);
  text = Regex::replacingAll(horizontalSpace.get(), text, UnicodeString(u" "));
  text = collapsingBlankLines(text);
  return Unicode::toUTF8(trimmingWhiteSpace(text));
}

std::string snippet(std::string_view text, std::ptrdiff_t length) {
  std::string result;
  if (length <= 0) return result;
  std::ptrdiff_t count = 0;
  bool lastWasWhiteSpace = true;  // drops leading white space
  Unicode::forEachCharacter(text, [&](std::string_view character, size_t) {
    const auto lead = static_cast<unsigned char>(character.front());
    bool whiteSpace;
    if (lead < 0x80) {
      // ASCII, most of any mail: white space is the blank, the tab and the
      // line breaks (CR LF comes as one character), and a byte alone is
      // valid text as it stands.
      whiteSpace = lead == ' ' || (lead >= '\t' && lead <= '\r');
      if (!whiteSpace && character.size() == 1) {
        result += static_cast<char>(lead);
        ++count;
        lastWasWhiteSpace = false;
        return count < length;
      }
    } else {
      const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
      int32_t next = 0;
      UChar32 first;
      U8_NEXT(bytes, next, static_cast<int32_t>(character.size()), first);
      whiteSpace = (first >= 0 && u_isUWhiteSpace(first)) || character == "\u200B" || character == "\u034F";
    }
    if (whiteSpace) {
      if (!lastWasWhiteSpace) {
        result += ' ';
        ++count;
      }
      lastWasWhiteSpace = true;
    } else {
      result += Unicode::repaired(character);
      ++count;
      lastWasWhiteSpace = false;
    }
    return count < length;
  });
  while (!result.empty() && (result.back() == ' ' || result.back() == '\t')) result.pop_back();
  return result;
}

std::string escape(std::string_view input) {
  std::string text = Unicode::repaired(input);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace quillmere::HTMLText
