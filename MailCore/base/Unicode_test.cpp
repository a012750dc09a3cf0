/*
 * Checks the Unicode helpers with short literal texts, comparing exact bytes, byte offsets and
 * counts. The helpers take shortcuts for ASCII and hand other text to ICU, so many inputs sit
 * where one path gives way to the other: a CR, a combining mark, a bad byte after plain letters.
 * Ill-formed input is covered both ways, as conversions turn it into U+FFFD while walks and
 * prefixes return slices with the original bytes.
 */
#include "base/Unicode.h"

#include <gtest/gtest.h>

#include "base/ICUText.h"

#include <vector>

namespace quillmere {
namespace {

TEST(Unicode, ValidUTF8) {
  EXPECT_TRUE(Unicode::isValidUTF8(""));
  EXPECT_TRUE(Unicode::isValidUTF8("plain ascii"));
  EXPECT_TRUE(Unicode::isValidUTF8("caf\u00E9 \U0001F600"));
  // In order: a byte that never occurs in UTF-8, a lead byte with nothing after it, two overlong
  // forms of "/", the surrogate U+D800, U+110000 just past the last code point, and a continuation
  // byte without a lead.
  for (const char* bad : {"\xFF", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80"}) {
    EXPECT_FALSE(Unicode::isValidUTF8(bad)) << bad;
    EXPECT_TRUE(Unicode::isValidUTF8(Unicode::repaired(bad)));
  }
  // The literal is split because a hex escape takes every hex digit that follows, so "\xFFb" would
  // be read as one escape.
  EXPECT_EQ(Unicode::repaired("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(Unicode, ConvertsBetweenUTF8AndUTF16) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
    std::string back;  // the UTF-8 of utf16
  };
  // The row with NULs gives its length, since a plain literal would end at the first one; 12 takes
  // in the 11 written characters and the literal's terminator.
  const Case cases[] = {
      {"", u"", ""},
      {"plain ASCII\t~", u"plain ASCII\t~", "plain ASCII\t~"},
      {std::string("nul\0inside\x7F", 12), std::u16string(u"nul\0inside\x7F", 12), std::string("nul\0inside\x7F", 12)},
      {"caf\xC3\xA9", u"caf\u00E9", "caf\xC3\xA9"},
      {"ASCII first, then \xF0\x9F\x98\x80", u"ASCII first, then \U0001F600", "ASCII first, then \xF0\x9F\x98\x80"},
      {"bad \xFF\xC3 bytes", u"bad \uFFFD\uFFFD bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
      {"\x80", u"\uFFFD", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    const icu::UnicodeString unicode = Unicode::fromUTF8(c.utf8);
    EXPECT_EQ(std::u16string(unicode.getBuffer(), static_cast<size_t>(unicode.length())), c.utf16) << c.utf8;
    EXPECT_EQ(Unicode::toUTF8(unicode), c.back) << c.utf8;
  }
  // A lone surrogate becomes U+FFFD, after ASCII as well.
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  // toUTF8 copies the "a", meets the surrogate, then clears its output and converts from the
  // start, so the "a" must not appear twice.
  EXPECT_EQ(Unicode::toUTF8(icu::UnicodeString(lone, 3)), "a\xEF\xBF\xBD" "b");
  // A bogus string has no buffer to read, so toUTF8 skips its ASCII loop.
  icu::UnicodeString bogus;
  bogus.setToBogus();
  EXPECT_EQ(Unicode::toUTF8(bogus), "");
}

TEST(Unicode, CharactersAreGraphemeClusters) {
  std::vector<std::pair<std::string, size_t>> seen;
  Unicode::forEachCharacter("a\r\ne\u0301\U0001F1E9\U0001F1EA!", [&](std::string_view character, size_t offset) {
    seen.emplace_back(std::string(character), offset);
    return true;
  });
  // "a" and CR LF come from the ASCII loop; "e" is followed by a non-ASCII byte, so the iterator
  // starts there and its offsets need the 3 skipped bytes added.
  std::vector<std::pair<std::string, size_t>> expected = {
      {"a", 0}, {"\r\n", 1}, {"e\u0301", 3}, {"\U0001F1E9\U0001F1EA", 6}, {"!", 14}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Unicode::characterCount("a\r\ne\u0301\U0001F1E9\U0001F1EA!"), 5u);
  EXPECT_EQ(Unicode::characterCount(""), 0u);
  EXPECT_EQ(Unicode::characterCount("plain ascii\n"), 12u);
  EXPECT_EQ(Unicode::characterCount("a\r\nb"), 3u);
  // A CR LF or a combining mark at every place of a longer text, where the
  // count reads eight bytes at a time.
  for (size_t at = 0; at <= 18; ++at) {
    // 18 letters make two blocks of eight and a tail of two; at 7 the inserted CR ends one block
    // and its LF begins the next.
    std::string text(18, 'a');
    EXPECT_EQ(Unicode::characterCount(text.substr(0, at) + "\r\n" + text.substr(at)), 19u) << at;
    EXPECT_EQ(Unicode::characterCount(text.substr(0, at) + "e\u0301" + text.substr(at)), 19u) << at;
    EXPECT_EQ(Unicode::characterCount(text.substr(0, at) + "\r" + text.substr(at)), 19u) << at;
  }

  // ASCII goes a byte at a time up to a byte that may join a mark after it.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, size_t>>>> mixed = {
      {"ab e\u0301!\r\n", {{"a", 0}, {"b", 1}, {" ", 2}, {"e\u0301", 3}, {"!", 6}, {"\r\n", 7}}},
      {"\r\u0301x", {{"\r", 0}, {"\u0301", 1}, {"x", 3}}},
      {"x\r", {{"x", 0}, {"\r", 1}}},
      {"\u00e9t\u00e9", {{"\u00e9", 0}, {"t", 2}, {"\u00e9", 3}}},
  };
  for (const auto& [text, characters] : mixed) {
    std::vector<std::pair<std::string, size_t>> walked;
    Unicode::forEachCharacter(text, [&](std::string_view character, size_t offset) {
      walked.emplace_back(std::string(character), offset);
      return true;
    });
    EXPECT_EQ(walked, characters) << text;
  }

  int visited = 0;
  Unicode::forEachCharacter("abcdef", [&](std::string_view, size_t) { return ++visited < 2; });
  EXPECT_EQ(visited, 2);
}

TEST(Unicode, CharacterPrefix) {
  EXPECT_EQ(Unicode::characterPrefix("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301");
  EXPECT_EQ(Unicode::characterPrefix("abc", 5), "abc");
  EXPECT_EQ(Unicode::characterPrefix("abc", 0), "");
  // The first four bytes are plain ASCII, which proves that no mark joins the "c"; in the next
  // case the fourth byte belongs to the mark, so the text is walked.
  EXPECT_EQ(Unicode::characterPrefix("abce\u0301", 3), "abc");
  EXPECT_EQ(Unicode::characterPrefix("abe\u0301", 3), "abe\u0301");
  EXPECT_EQ(Unicode::characterPrefix("ab\r\ncd", 3), "ab\r\n");
  EXPECT_EQ(Unicode::characterPrefix("e\u0301\xFF\r\n", 6), "e\u0301\xFF\r\n");
  EXPECT_EQ(Unicode::characterPrefix("e\u0301\xFF\r\n", 2), "e\u0301\xFF");
  EXPECT_EQ(Unicode::trimmingWhiteSpace(" \t\n\u00a0\u2028 a b\r\n\u3000"), "a b");
  EXPECT_EQ(Unicode::trimmingWhiteSpace(" \n "), "");
  EXPECT_EQ(Unicode::trimmingWhiteSpace("\xFF x"), "\xEF\xBF\xBD x");
  // Only horizontal space: line breaks stay.
  EXPECT_EQ(Unicode::trimmingSpaces(" \t\u00a0\u3000a b\t "), "a b");
  EXPECT_EQ(Unicode::trimmingSpaces("\n a \n"), "\n a \n");
  // Three bytes show that the bad byte is kept as it is: U+FFFD in its place would make five.
  EXPECT_EQ(Unicode::characterPrefix("ab\xFF" "cd", 3).size(), 3u);
  // Every white space character, inside too.
  EXPECT_EQ(Unicode::removingWhiteSpace(" 123\u00a0456\u2009\n7\t"), "1234567");
  EXPECT_EQ(Unicode::removingWhiteSpace("\u00e9 \u00e9"), "\u00e9\u00e9");
}

TEST(Unicode, LowercasedFollowsTheLocale) {
  struct Case {
    const char* text;
    const char* locale;
    const char* lowered;
  };
  const Case cases[] = {
      {"PIN Inbox", "en_US", "pin inbox"},
      {"PIN Inbox", "tr_TR", "p\u0131n \u0131nbox"},  // dotless i
      {"P\u0130N", "tr_TR", "pin"},
      {"P\u0130N", "en_US", "pi\u0307n"},  // i and a combining dot
      {"\u00c9T\u00c9 \u0391\u03a3", "fr_FR", "\u00e9t\u00e9 \u03b1\u03c2"},
      {"Mixed", "no_such_locale", "mixed"},
      {"a\xFF", "en_US", "a\uFFFD"},
  };
  // The order of the rows matters to the locale kept per thread: the same text is lowered under
  // en_US and then tr_TR, so a stale locale would leave the dots on.
  for (const auto& c : cases) EXPECT_EQ(Unicode::lowercased(c.text, c.locale), c.lowered) << c.text << " " << c.locale;
}

}  // namespace
}  // namespace quillmere
