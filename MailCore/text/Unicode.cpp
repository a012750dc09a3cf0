/*
 * Decodes UTF-8 into ICU's UTF-16 string, works on that and encodes the result back where text is
 * returned. Ill-formed bytes are replaced while decoding, so the later steps meet only well-formed
 * text. No state is kept between calls.
 */
#include "text/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace quillmere::Unicode {
namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
  // fromUTF8 substitutes U+FFFD for ill-formed sequences.
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

// The round trip is the whole repair: decoding puts in the replacement characters and valid text
// comes back unchanged.
std::string repaired(std::string_view text) { return toUTF8(fromUTF8(text)); }

std::string lowercased(std::string_view text) {
  auto unicode = fromUTF8(text);
  unicode.toLower(icu::Locale::getRoot());
  return toUTF8(unicode);
}

std::string lettersOnly(std::string_view text) {
  auto unicode = fromUTF8(text);
  icu::UnicodeString letters;
  for (int32_t i = 0; i < unicode.length();) {
    // Reads a surrogate pair as one character; U16_LENGTH then steps over one or two units, so a
    // letter stored as a pair is tested once and whole.
    UChar32 c = unicode.char32At(i);
    if (u_isalpha(c)) letters.append(c);
    i += U16_LENGTH(c);
  }
  return toUTF8(letters);
}

size_t characterCount(std::string_view text) {
  auto unicode = fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  // Without a break iterator the count falls back to code points, which can be higher: "e"
  // followed by U+0301 counts as 2 instead of 1.
  if (U_FAILURE(status)) return static_cast<size_t>(unicode.countChar32());
  iterator->setText(unicode);
  size_t count = 0;
  // Each step lands on the end of one cluster, so the steps before DONE are the count; empty text
  // gives 0.
  for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) ++count;
  return count;
}

}  // namespace quillmere::Unicode
