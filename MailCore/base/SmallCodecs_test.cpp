// The small helpers of base/ that have no file of tests of their own: ASCII
// case, hexadecimal digits, decimal numbers and percent-coding.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "base/ASCII.h"
#include "base/Hex.h"
#include "base/PercentCoding.h"
#include "base/WholeNumber.h"

namespace quillmere {
namespace {

TEST(ASCII, ChangesOnlyTheLettersOfASCII) {
  struct Case {
    std::string text, lower, upper;
  };
  // "@" and "[" are the direct neighbours of "A" and "Z", so a range wrong by one at either end
  // would show. The last row gives its lengths explicitly and puts bytes with the top bit set
  // beside a letter.
  const Case cases[] = {
      {"", "", ""},
      {"Content-Type", "content-type", "CONTENT-TYPE"},
      {"AUTH=Plain 1@[]", "auth=plain 1@[]", "AUTH=PLAIN 1@[]"},
      {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9"},  // UTF-8 bytes stay as they are
      {std::string("\xFF\x80Z", 3), std::string("\xFF\x80z", 3), std::string("\xFF\x80Z", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asciiLowercased(c.text), c.lower) << c.text;
    EXPECT_EQ(asciiUppercased(c.text), c.upper) << c.text;
    EXPECT_TRUE(equalsIgnoringASCIICase(c.lower, c.upper)) << c.text;
  }
  // A shared beginning is not enough; the lengths must agree.
  EXPECT_FALSE(equalsIgnoringASCIICase("subject", "subjec"));
  // The second bytes, 0xA9 and 0x89, differ by 0x20 just as ASCII cases do, yet must not be folded
  // together.
  EXPECT_FALSE(equalsIgnoringASCIICase("\xC3\xA9", "\xC3\x89"));
}

TEST(ASCII, IsASCIISeesAByteAboveASCIIAnywhere) {
  EXPECT_TRUE(isASCII(""));
  // The length is given because the zero byte would otherwise end the text before it began.
  EXPECT_TRUE(isASCII(std::string_view("\x00\x7F", 2)));
  // Texts of every length around the eight-byte blocks, with one high byte at
  // every place, in the blocks and in the tail.
  for (size_t length = 1; length <= 19; ++length) {
    // 0x7F has all seven lower bits set, so only a test of the top bit tells it from the high
    // bytes put in below. Lengths 1 to 19 cover none, one and two full blocks, with and without a
    // tail.
    const std::string plain(length, '\x7F');
    EXPECT_TRUE(isASCII(plain)) << length;
    for (size_t at = 0; at < length; ++at) {
      for (char high : {'\x80', '\xC3', '\xFF'}) {
        std::string text = plain;
        text[at] = high;
        EXPECT_FALSE(isASCII(text)) << length << " " << at;
      }
    }
  }
}

TEST(ASCII, LowercasedChangesOnlyTheLettersAToZ) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  // Every byte at every place of the eight-byte blocks and of the tail.
  for (size_t shift = 0; shift <= 8; ++shift) {
    // Each text is 256 + 2 * shift bytes long, so shift 3 gives 262: 32 full blocks and a tail of
    // six. The leading letters move every byte value to another place within its block.
    const std::string text = std::string(shift, 'Q') + every + std::string(shift, 'Z');
    const std::string lower = asciiLowercased(text);
    // The loop below indexes both strings by the same position, so a difference in size has to
    // stop the test here.
    ASSERT_EQ(lower.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      // Worked out from the byte itself rather than with asciiLower, which the function under test
      // uses for its tail. The unsigned byte keeps values from 0x80 up out of the range check.
      const char expected = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 0x20) : static_cast<char>(byte);
      EXPECT_EQ(lower[i], expected) << shift << " " << i;
    }
  }
}

TEST(Hex, DigitsOfEitherCase) {
  EXPECT_EQ(hexValue('0'), 0);
  EXPECT_EQ(hexValue('9'), 9);
  EXPECT_EQ(hexValue('a'), 10);
  EXPECT_EQ(hexValue('F'), 15);
  // "g" and "G" come directly after the accepted letters. The message prints the number because
  // some of these characters are not printable.
  for (char c : {'g', 'G', ' ', '%', '\xC3', '\0'}) EXPECT_EQ(hexValue(c), -1) << int(c);
}

TEST(DecimalDigits, OnlyDigitsWithinTheLimit) {
  struct Case {
    const char* text;
    std::uint64_t max;
    std::optional<std::uint64_t> value;
  };
  // Each limit is tried at its exact value and one above: 4294967295 passes with UINT32_MAX and
  // 4294967296 is absent, neither wrapped nor cut down to the limit. Leading zeros are allowed;
  // signs and spaces are not.
  const Case cases[] = {
      {"0", UINT64_MAX, 0},
      {"007", UINT64_MAX, 7},
      {"4294967295", UINT32_MAX, 4294967295u},
      {"4294967296", UINT32_MAX, std::nullopt},
      {"18446744073709551615", UINT64_MAX, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, std::nullopt},
      {"", UINT64_MAX, std::nullopt},
      {"+1", UINT64_MAX, std::nullopt},
      {"-1", UINT64_MAX, std::nullopt},
      {" 1", UINT64_MAX, std::nullopt},
      {"1a", UINT64_MAX, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalDigits(c.text, c.max), c.value) << c.text;
  // wholeNumber, unlike decimalDigits, takes one leading sign. Two signs, or a sign without
  // digits, give no value.
  EXPECT_EQ(wholeNumber("-7"), -7);
  EXPECT_EQ(wholeNumber("+3"), 3);
  for (const char* bad : {"+-3", "-+3", "++3", "--3", "+", "-", ""}) EXPECT_EQ(wholeNumber(bad), std::nullopt) << bad;
}

TEST(PercentCoding, StrictLenientAndForm) {
  struct Case {
    const char* text;
    std::optional<std::string> strict;
    std::string lenient;
  };
  // The broken escapes differ in kind: "100%" ends at the sign, "%4" lacks a digit, and "%zz1" has
  // enough characters but the wrong ones. The strict form refuses all three, while the lenient one
  // returns them unchanged.
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"a%20b%2Fc%2f", "a b/c/", "a b/c/"},
      {"%C3%A9", "\xC3\xA9", "\xC3\xA9"},
      {"100%", std::nullopt, "100%"},
      {"%4", std::nullopt, "%4"},
      {"%zz1", std::nullopt, "%zz1"},
      {"a+b", "a+b", "a+b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentDecoded(c.text), c.strict) << c.text;
    EXPECT_EQ(percentDecodedLeniently(c.text), c.lenient) << c.text;
  }
  // The "+" decoded from "%2B" stays a plus, since decoded output is not read a second time.
  EXPECT_EQ(percentDecoded("a+b%2B", true), "a b+");
  // The range test comes first, so the locale-dependent isalnum is asked about ASCII only and both
  // bytes of "é" are escaped.
  auto unreserved = [](unsigned char c) { return c < 0x80 && (std::isalnum(c) || c == '-'); };
  EXPECT_EQ(percentEncoded("a b/\xC3\xA9-", unreserved), "a%20b%2F%C3%A9-");
  // "=" and "&" travel as "%3D" and "%26" and come back as they were.
  EXPECT_EQ(percentDecoded(percentEncoded("x=1&y", unreserved)), "x=1&y");
}

}  // namespace
}  // namespace quillmere
