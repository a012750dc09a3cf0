#include "base/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/ASCII.h"
#include "base/ICUText.h"

namespace quillmere::Unicode {

// ASCII, which most mail text and every line of the reply formats is, maps
// unit for unit both ways; ICU's converters take several times as long.
icu::UnicodeString fromUTF8(std::string_view text) {
  if (text.size() <= static_cast<size_t>(INT32_MAX) && isASCII(text)) {
    icu::UnicodeString result;
    const auto length = static_cast<int32_t>(text.size());
    if (char16_t* units = result.getBuffer(length)) {
      for (int32_t i = 0; i < length; ++i) units[i] = static_cast<char16_t>(text[static_cast<size_t>(i)]);
      result.releaseBuffer(length);
      return result;
    }
  }
  // fromUTF8 substitutes U+FFFD for ill-formed sequences.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
  std::string out;
  if (const char16_t* units = text.getBuffer()) {
    const int32_t length = text.length();
    out.resize(static_cast<size_t>(length));
    char* bytes = out.data();
    int32_t i = 0;
    for (; i < length && units[i] < 0x80; ++i) bytes[i] = static_cast<char>(units[i]);
    if (i == length) return out;
    out.clear();
  }
  text.toUTF8String(out);
  return out;
}

namespace {

// One character iterator per process, cloned for each walk: creating an
// iterator loads its rules, cloning one is cheap, and clones are independent.
std::unique_ptr<icu::BreakIterator> characterIterator() {
  static const std::unique_ptr<icu::BreakIterator> prototype = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) iterator.reset();
    return iterator;
  }();
  if (!prototype) return nullptr;
  return std::unique_ptr<icu::BreakIterator>(prototype->clone());
}

}  // namespace

bool isValidUTF8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  if (static_cast<size_t>(length) != text.size()) return false;
  for (int32_t i = 0; i < length;) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

void appendUTF8(std::string& out, char32_t scalar) {
  assert(scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF));
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

std::string repaired(std::string_view text) {
  if (isValidUTF8(text)) return std::string(text);
  return toUTF8(fromUTF8(text));
}

std::string lowercased(std::string_view text) {
  if (isASCII(text)) {
    // ASCII maps to ASCII, letter by letter, in every case mapping.
    return asciiLowercased(text);
  }
  auto unicode = fromUTF8(text);
  unicode.toLower(icu::Locale::getRoot());
  return toUTF8(unicode);
}

namespace {

// Building an ICU locale parses its id; callers ask for the same one many
// times in a row (every title of a list), so each thread keeps the last.
const icu::Locale& cachedLocale(const std::string& id) {
  thread_local std::string cachedID;
  thread_local icu::Locale cached = icu::Locale::getRoot();
  if (id != cachedID) {
    cached = icu::Locale(id.c_str());
    cachedID = id;
  }
  return cached;
}

}  // namespace

std::string lowercased(std::string_view text, const std::string& localeID) {
  const icu::Locale& locale = cachedLocale(localeID);
  // Only the Turkic languages map ASCII letters differently (I to a dotless i).
  const std::string_view language = locale.getLanguage();
  const bool turkic = language == "tr" || language == "az";
  if (!turkic && isASCII(text))
    return asciiLowercased(text);
  auto unicode = fromUTF8(text);
  unicode.toLower(locale);
  return toUTF8(unicode);
}

std::string lettersOnly(std::string_view text) {
  auto unicode = fromUTF8(text);
  icu::UnicodeString letters;
  for (int32_t i = 0; i < unicode.length();) {
    UChar32 c = unicode.char32At(i);
    if (u_isalpha(c)) letters.append(c);
    i += U16_LENGTH(c);
  }
  return toUTF8(letters);
}

namespace {

// ASCII other than CR is one character per byte: no grapheme rule joins two
// such bytes, and only a non-ASCII extender could join the next one.
bool isPlainASCII(std::string_view text) {
  // Eight bytes at a time: a byte from 0x80 up, or one that is CR (zero once
  // xor-ed with CR), ends it.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t block;
    std::memcpy(&block, text.data() + i, 8);
    const std::uint64_t cr = block ^ (kOnes * '\r');
    if ((block & kTops) != 0 || ((cr - kOnes) & ~cr & kTops) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80 || text[i] == '\r') return false;
  }
  return true;
}

}  // namespace

size_t characterCount(std::string_view text) {
  if (isPlainASCII(text)) return text.size();
  size_t count = 0;
  forEachCharacter(text, [&](std::string_view, size_t) {
    ++count;
    return true;
  });
  return count;
}

void forEachCharacter(std::string_view whole, const std::function<bool(std::string_view character, size_t offset)>& visit) {
  // Most mail is ASCII, where each byte is a character of its own but CR LF,
  // which is one: no need for the break iterator (the ICU rules it runs take
  // longer than the rest of a snippet). A byte is visited once the next one
  // shows that no mark follows it to join its character; from the first
  // byte that may, the iterator takes over.
  size_t skipped = 0;
  while (skipped < whole.size()) {
    const auto byte = static_cast<unsigned char>(whole[skipped]);
    if (byte >= 0x80) break;
    const size_t length = byte == '\r' && skipped + 1 < whole.size() && whole[skipped + 1] == '\n' ? 2 : 1;
    if (skipped + length < whole.size() && static_cast<unsigned char>(whole[skipped + length]) >= 0x80) break;
    if (!visit(whole.substr(skipped, length), skipped)) return;
    skipped += length;
  }
  const std::string_view text = whole.substr(skipped);
  if (text.empty()) return;
  auto iterator = characterIterator();
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (iterator && U_SUCCESS(status)) iterator->setText(utext, status);
  if (!iterator || U_FAILURE(status)) {
    // Without ICU data, fall back to code points so callers still see all of the text.
    utext_close(utext);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
      int32_t start = i;
      UChar32 c;
      U8_NEXT(bytes, i, length, c);
      if (!visit(text.substr(start, i - start), skipped + start)) return;
    }
    return;
  }
  int32_t start = iterator->first();
  for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; start = end, end = iterator->next()) {
    if (!visit(text.substr(start, end - start), skipped + static_cast<size_t>(start))) break;
  }
  // The iterator holds its own shallow clone of the UText; drop it before closing ours.
  iterator.reset();
  utext_close(utext);
}

std::string_view characterPrefix(std::string_view text, size_t count) {
  if (count == 0) return text.substr(0, 0);
  // No character is shorter than a byte: a text of at most count bytes is
  // its own prefix, whatever it holds.
  if (count >= text.size()) return text;
  if (isPlainASCII(text.substr(0, count + 1))) return text.substr(0, count);
  size_t seen = 0;
  size_t end = text.size();
  forEachCharacter(text, [&](std::string_view character, size_t offset) {
    if (seen == count) {
      end = offset;
      return false;
    }
    ++seen;
    return true;
  });
  return text.substr(0, end);
}

namespace {

std::string trimming(std::string_view text, UBool (*isTrimmed)(UChar32)) {
  auto unicode = fromUTF8(text);
  int32_t start = 0;
  int32_t end = unicode.length();
  while (start < end && isTrimmed(unicode.char32At(start))) start += U16_LENGTH(unicode.char32At(start));
  while (end > start && isTrimmed(unicode.char32At(end - 1))) end -= U16_LENGTH(unicode.char32At(end - 1));
  return toUTF8(icu::UnicodeString(unicode, start, end - start));
}

}  // namespace

std::string trimmingWhiteSpace(std::string_view text) { return trimming(text, u_isUWhiteSpace); }

std::string trimmingSpaces(std::string_view text) { return trimming(text, u_isblank); }

std::string removingWhiteSpace(std::string_view text) {
  const auto unicode = fromUTF8(text);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < unicode.length();) {
    const UChar32 c = unicode.char32At(i);
    if (!u_isUWhiteSpace(c)) kept.append(c);
    i += U16_LENGTH(c);
  }
  return toUTF8(kept);
}

}  // namespace quillmere::Unicode
