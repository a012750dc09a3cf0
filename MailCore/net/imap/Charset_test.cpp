/*
 * Pins down the charset conversions and the Content-Type lookup with tables of input and expected
 * result, where nullopt stands for a refusal. The rows cover the direct UTF-8 and ASCII route, the
 * two single-byte charsets and charsets that go through ICU.
 */
#include "net/imap/Charset.h"

#include <gtest/gtest.h>

namespace quillmere::imap {
namespace {

using std::nullopt;

TEST(Charset, ConvertsNamedCharsetsToUTF8) {
  struct Case {
    std::string bytes;
    const char* charset;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"caf\xc3\xa9", "UTF-8", "café"},
      {"caf\xe9", "utf-8", nullopt},            // not UTF-8
      {"plain", "US-ASCII", "plain"},
      {"caf\xc3\xa9", "us-ascii", nullopt},     // 8-bit in ASCII
      {"caf\xe9", "ISO-8859-1", "café"},
      {"\x80 \x9f", "latin1", "\xc2\x80 \xc2\x9f"},
      {"\xe9t\xe9 in Paris", "iso-8859-1", "été in Paris"},
      {"\x80\x93", "Windows-1252", "€“"},
      {"a\x81", "cp1252", nullopt},             // undefined in Windows-1252
      {"\x1b$B$3$s$K$A$O\x1b(B", "ISO-2022-JP", "こんにちは"},
      {"\xc1\xc9", "KOI8-R", "аи"},
      {"abc", "x-no-such-charset", nullopt},
      {"", "utf-8", ""},
  };
  for (const auto& c : cases) {
    // Names the charset in a failure message, since all rows share one expectation.
    SCOPED_TRACE(c.charset);
    EXPECT_EQ(convertToUTF8(c.bytes, c.charset), c.expected);
  }
}

TEST(Charset, ReadsAnyBytesLeniently) {
  EXPECT_EQ(toUTF8Leniently("caf\xc3\xa9"), "café");
  EXPECT_EQ(toUTF8Leniently("caf\xe9 \x80"), "café €");
  // convertToUTF8 refuses this byte as cp1252 in the table above; the lenient reading turns it
  // into U+0081, which is C2 81 in UTF-8.
  EXPECT_EQ(toUTF8Leniently("a\x81"), "a\xc2\x81");  // undefined byte: Latin-1
}

TEST(Charset, FindsTheCharsetParameter) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"text/plain; charset=utf-8", "utf-8"},
      {"text/plain; CHARSET=\"ISO-8859-1\"; format=flowed", "ISO-8859-1"},
      {"text/plain;charset = windows-1252 ;x=y", "windows-1252"},
      {"text/plain; xcharset=utf-8", nullopt},  // another parameter's name
      {"text/plain; charset=", nullopt},
      {"text/plain", nullopt},
  };
  for (const auto& [contentType, expected] : cases) {
    EXPECT_EQ(charsetParameter(contentType), expected) << contentType;
  }
}

}  // namespace
}  // namespace quillmere::imap
