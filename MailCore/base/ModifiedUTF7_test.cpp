#include "base/ModifiedUTF7.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
namespace {

struct CodecCase {
  const char* decoded;
  const char* encoded;
};

TEST(ModifiedUTF7, EncodesAndDecodesBothWays) {
  const CodecCase cases[] = {
      {"INBOX", "INBOX"},
      {"Entwürfe", "Entw&APw-rfe"},
      {"&", "&-"},
      {"Tom & Jerry", "Tom &- Jerry"},
      {"台北", "&U,BTFw-"},                       // two characters share one run
      {"~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
      {"Émoji 😀 box", "&AMk-moji &2D3eAA- box"},  // a scalar above U+FFFF as a surrogate pair
      {"Корзина", "&BBoEPgRABDcEOAQ9BDA-"},
      {"tab\there", "tab&AAk-here"},              // control characters are encoded too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeModifiedUTF7(c.decoded), c.encoded) << c.decoded;
    EXPECT_EQ(decodeModifiedUTF7(c.encoded), c.decoded) << c.encoded;
  }
}

TEST(ModifiedUTF7, MalformedInputPassesThrough) {
  const CodecCase cases[] = {
      {"A&B", "A&B"},                  // no hyphen after the ampersand
      {"a&b-c&d", "a&b-c&d"},          // "b" is no base64 of UTF-16; the second "&" has no hyphen
      {"&!!!!-", "&!!!!-"},            // not base64
      {"&AAAA-", "&AAAA-"},            // odd number of bytes
      {"&2D0-", "&2D0-"},              // lone high surrogate
      {"&3gA-", "&3gA-"},              // lone low surrogate
      {"x&AP-y", "x&AP-y"},            // length 2 base64: one byte only
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeModifiedUTF7(c.encoded), c.decoded) << c.encoded;
}

TEST(ModifiedUTF7, RoundTripsRandomText) {
  const char32_t alphabet[] = {U'a', U'&', U'-', U'/', U'ü', U'ß', U'北', U'😀', U' ', U'~', U',', U'Я'};
  unsigned seed = 7;
  for (int round = 0; round < 500; ++round) {
    std::u32string text;
    int length = static_cast<int>((seed = seed * 1103515245 + 12345) % 12);
    for (int i = 0; i < length; ++i) text += alphabet[(seed = seed * 1103515245 + 12345) % std::size(alphabet)];
    std::string utf8;
    for (char32_t c : text) {
      if (c < 0x80) utf8 += static_cast<char>(c);
      else if (c < 0x800) { utf8 += static_cast<char>(0xC0 | (c >> 6)); utf8 += static_cast<char>(0x80 | (c & 0x3F)); }
      else if (c < 0x10000) { utf8 += static_cast<char>(0xE0 | (c >> 12)); utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); utf8 += static_cast<char>(0x80 | (c & 0x3F)); }
      else { utf8 += static_cast<char>(0xF0 | (c >> 18)); utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F)); utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); utf8 += static_cast<char>(0x80 | (c & 0x3F)); }
    }
    std::string encoded = encodeModifiedUTF7(utf8);
    for (unsigned char c : encoded) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << encoded;
    EXPECT_EQ(decodeModifiedUTF7(encoded), utf8) << encoded;
  }
}

}  // namespace
}  // namespace quillmere
