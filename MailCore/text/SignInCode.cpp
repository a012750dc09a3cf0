#include "text/SignInCode.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/ASCII.h"
#include "base/Unicode.h"
#include "text/Regex.h"

namespace quillmere::SignInCode {
namespace {

constexpr size_t kBodyCharacters = 2000;

const std::array<const icu::RegexPattern*, 2>& patterns() {
  // Keyword first, then code first; both ignore case and capture only the code.
  static const auto keywordFirst = Regex::compile(
      "\\b(?:verification|security|sign[- ]?in|log[- ]?in|login|confirmation|one[- ]time|access|authentication|2fa|otp|auth)?"
      "\\s*(?:code|passcode|pin|otp)\\b[^\\n\\d]{0,40}?(?<![\\w$€£#.,/-])"
      "(\\d{3}[ -]\\d{3}|\\d{4,8}|[A-Z0-9]{3}-[A-Z0-9]{3})(?![\\w%/,.-]\\d|[\\w%])",
      UREGEX_CASE_INSENSITIVE);
  static const auto codeFirst = Regex::compile(
      "(?<![\\w$€£#.,/-])(\\d{3}[ -]\\d{3}|\\d{4,8})(?![\\w%])\\s+is\\s+your\\b[^\\n]{0,30}?\\b(?:code|passcode|pin|otp)\\b",
      UREGEX_CASE_INSENSITIVE);
  static const std::array<const icu::RegexPattern*, 2> both = {keywordFirst.get(), codeFirst.get()};
  return both;
}

bool isNumber(UChar32 c) {
  switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

// Exactly four number characters that read as a decimal year from 1990 to 2100.
bool isYear(const icu::UnicodeString& candidate) {
  int numbers = 0;
  int value = 0;
  bool decimal = true;
  for (int32_t i = 0; i < candidate.length();) {
    UChar32 c = candidate.char32At(i);
    i += U16_LENGTH(c);
    if (!isNumber(c)) continue;
    ++numbers;
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    } else {
      decimal = false;
    }
  }
  return numbers == 4 && decimal && value >= 1990 && value <= 2100;
}

// The bytes that start one of the words code, pin and otp, in either case.
constexpr std::array<bool, 256> kWordLeads = [] {
  std::array<bool, 256> leads{};
  for (char c : {'c', 'C', 'p', 'P', 'o', 'O'}) leads[static_cast<unsigned char>(c)] = true;
  return leads;
}();

// Both patterns need one of the words code, passcode, pin or otp, and no
// other character folds to their ASCII letters: text without them holds no
// code, and most mail is spared the patterns. For text with one, the UTF-16
// offset from which to look for the first: where it is when only ASCII
// stands before it (one unit per byte there), else 0.
std::optional<int32_t> codeWordSearchFrom(std::string_view text) {
  // Each word starts with "co", "pi" or "ot" in either case, and most runs of
  // seven places start none of these pairs. A byte or-ed with 0x20 is a
  // lower-case letter only for that letter in either case.
  auto mayStartWord = [](const char* at) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    std::uint64_t block;
    std::memcpy(&block, at, 8);
    const std::uint64_t first = block | 0x2020202020202020ull, second = first >> 8;
    auto hasPair = [&](std::uint64_t a, std::uint64_t b) {
      const std::uint64_t v = (first ^ (kOnes * a)) | (second ^ (kOnes * b));
      return ((v - kOnes) & ~v & kTops) != 0;  // a zero byte: the pair starts there (the top byte never is one)
    };
    return hasPair('c', 'o') || hasPair('p', 'i') || hasPair('o', 't');
  };
  auto startsWord = [&](size_t i) {
    if (!kWordLeads[static_cast<unsigned char>(text[i])]) return false;
    char a = asciiLower(text[i]), b = asciiLower(text[i + 1]), c = asciiLower(text[i + 2]);
    return (a == 'p' && b == 'i' && c == 'n') || (a == 'o' && b == 't' && c == 'p') ||
           (a == 'c' && b == 'o' && c == 'd' && i + 3 < text.size() && asciiLower(text[i + 3]) == 'e');
  };
  for (size_t i = 0; i + 3 <= text.size();) {
    const bool block = i + 8 <= text.size();
    if (block && !mayStartWord(text.data() + i)) {
      i += 7;
      continue;
    }
    // startsWord reads three bytes: a block's last places may be the text's.
    for (const size_t stop = std::min(block ? i + 7 : text.size(), text.size() - 2); i < stop; ++i) {
      if (startsWord(i)) return isASCII(text.substr(0, i)) ? static_cast<int32_t>(i) : 0;
    }
  }
  return std::nullopt;
}

bool isPatternSpace(char16_t c) { return u_isUWhiteSpace(c) || (U_GET_GC_MASK(c) & U_GC_Z_MASK) != 0; }

// Where a search with the keyword-first pattern can start and still find
// the same first code: a match holds a code word, and before that only a
// lead word and spaces. The scan finds "code", "pin" or "otp"; a code word
// may start 4 letters earlier ("passcode"), and a lead word joined to it is
// at most 14 letters more; no text is longer than the word it matches (a
// character may fold to several letters, never several characters to one
// letter, and none outside the BMP folds to ASCII). The search starts at
// the spaces before the first found word, or that margin before it when no
// space precedes it, instead of trying every position of a long text. No
// word starts before from.
int32_t keywordSearchStart(const icu::UnicodeString& text, int32_t from) {
  constexpr int32_t kLeadMargin = 4 + 14;
  static constexpr std::u16string_view kWords[] = {u"code", u"pin", u"otp"};
  const std::u16string_view units(text.getBuffer(), static_cast<size_t>(text.length()));
  auto lowerASCII = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  for (size_t i = static_cast<size_t>(from); i < units.size(); ++i) {
    // Most places start none of the words.
    const char16_t lead = lowerASCII(units[i]);
    if (lead != u'c' && lead != u'p' && lead != u'o') continue;
    for (auto word : kWords) {
      if (word.front() != lead || i + word.size() > units.size()) continue;
      bool found = true;
      for (size_t k = 1; k < word.size() && found; ++k) found = lowerASCII(units[i + k]) == word[k];
      if (!found) continue;
      auto start = static_cast<int32_t>(i);
      while (start > 0 && isPatternSpace(units[static_cast<size_t>(start) - 1])) --start;
      // After spaces, a match that starts at a lead word before them goes on
      // exactly as the one that starts at the spaces: same code.
      if (start < static_cast<int32_t>(i)) return start;
      return std::max(0, start - kLeadMargin);
    }
  }
  return 0;
}

// The thread's matcher of a pattern, made at its first use there: making
// one costs about a tenth of a search. Null when it cannot be made.
icu::RegexMatcher* matcherOf(size_t index) {
  thread_local std::array<std::unique_ptr<icu::RegexMatcher>, 2> matchers;
  auto& matcher = matchers[index];
  if (!matcher && patterns()[index]) {
    UErrorCode status = U_ZERO_ERROR;
    matcher.reset(patterns()[index]->matcher(status));
    if (U_FAILURE(status)) matcher.reset();
  }
  return matcher.get();
}

// The first code in text, whose first code word starts at from or later.
std::optional<std::string> firstCode(const icu::UnicodeString& text, int32_t from) {
  for (size_t index = 0; index < patterns().size(); ++index) {
    auto* matcher = matcherOf(index);
    if (!matcher) continue;
    UErrorCode status = U_ZERO_ERROR;
    matcher->reset(text);  // the matcher reads text until the next reset
    bool first = index == 0;
    auto next = [&] { return first ? matcher->find(keywordSearchStart(text, from), status) : matcher->find(status); };
    while (next() && U_SUCCESS(status)) {
      first = false;
      auto candidate = matcher->group(1, status);
      if (U_FAILURE(status)) break;
      if (!isYear(candidate)) return Unicode::toUTF8(candidate);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> find(std::string_view subject, std::string_view body) {
  if (auto from = codeWordSearchFrom(subject)) {
    if (auto code = firstCode(Unicode::fromUTF8(subject), *from)) return code;
  }
  auto start = Unicode::characterPrefix(body, kBodyCharacters);
  auto from = codeWordSearchFrom(start);
  if (!from) return std::nullopt;
  return firstCode(Unicode::fromUTF8(start), *from);
}

}  // namespace quillmere::SignInCode
