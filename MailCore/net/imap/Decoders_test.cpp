/*
 * Exercises the body decoders together with the date, message id and parameter helpers of
 * neighbouring headers. Most expectations are literal pairs of input and result, and the longer
 * lists run from tables whose trace names the failing row. The inputs lean towards malformed mail:
 * missing padding, broken escapes, unknown charsets and impossible dates.
 */
#include "net/imap/Decoders.h"

#include <gtest/gtest.h>

#include "net/imap/BodyStructure.h"
#include "net/imap/Envelope.h"
#include "net/imap/MailDate.h"

namespace quillmere::imap {
namespace {

TEST(Decoders, Base64ToleratesLineBreaksAndMissingPadding) {
  std::string bytes;
  // 7 is odd, so i * 7 runs through all 256 byte values before it repeats, and 300 steps cover
  // them all.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 7));
  std::string encoded = encodeBase64(bytes);
  std::string wrapped;
  // 300 bytes encode to 400 characters, which makes five full lines of 76 and one of 20, each
  // followed by a line end.
  for (size_t i = 0; i < encoded.size(); i += 76) wrapped += encoded.substr(i, 76) + "\r\n";
  EXPECT_EQ(decodeBase64(wrapped), bytes);
  EXPECT_EQ(decodeBase64("aGk"), "hi");         // no padding
  EXPECT_EQ(decodeBase64("aG k=\n"), "hi");    // spaces
  EXPECT_EQ(decodeBase64("a"), std::nullopt);  // not whole bytes
  EXPECT_EQ(decodeBase64("a*bc"), std::nullopt);
  // The exclamation mark is outside the Base64 alphabet, so decoding fails and the input comes
  // back unchanged; the upper-case name checks that case is ignored.
  EXPECT_EQ(decodeTransferEncoding("not base64!", "BASE64"), "not base64!");
}

TEST(Decoders, QuotedPrintable) {
  EXPECT_EQ(decodeQuotedPrintable("Caf=C3=A9 =\r\nnext=3D"), "Café next=");
  EXPECT_EQ(decodeQuotedPrintable("soft=  \nbreak"), "softbreak");
  // Two outcomes in one line: =ZZ is no escape and is kept, while the equals sign at the very end
  // counts as a soft break and goes.
  EXPECT_EQ(decodeQuotedPrintable("bad =ZZ and end="), "bad =ZZ and end");
  // The last =4 lacks its second digit and stays as it is.
  EXPECT_EQ(decodeQuotedPrintable("=41 starts, ==42 doubled, =4"), "A starts, =B doubled, =4");
  EXPECT_EQ(decodeQuotedPrintable("no escapes at all"), "no escapes at all");
  EXPECT_EQ(decodeTransferEncoding("a=41", "Quoted-Printable"), "aA");
  EXPECT_EQ(decodeTransferEncoding("a=41", "8bit"), "a=41");
  EXPECT_EQ(decodeTransferEncoding("a=41", std::nullopt), "a=41");
}

TEST(Decoders, PartTextByCharsetAndFallbacks) {
  struct Case {
    std::string bytes, contentType;
    std::optional<std::string> encoding;
    std::optional<std::string> expected;
  };
  // The rows go from a declared charset that works to ones that need the fallbacks. In the last,
  // 0x81 fails as UTF-8 and again as Windows-1252, so ISO-8859-1 reads the whole text and 0x80
  // becomes a control code, not a euro sign.
  const Case cases[] = {
      {"caf\xe9", "text/plain; charset=iso-8859-1", std::nullopt, "café"},
      {"caf\xc3\xa9", "text/plain; charset=\"x-unknown\"", std::nullopt, "café"},     // unknown: UTF-8
      {"caf\xe9 \x80", "text/plain; charset=x-unknown", std::nullopt, "café €"},      // then Windows-1252
      {"caf\xe9", "text/plain", std::nullopt, "café"},                                // no charset
      {"Y2Fmw6k=", "text/html; charset=UTF-8", "base64", "café"},
      {"caf=E9", "text/plain; format=flowed; charset=windows-1252", "quoted-printable", "café"},
      {"\x1b$B$3$s$K$A$O\x1b(B", "text/plain; charset=ISO-2022-JP", "7bit", "こんにちは"},
      {"a\x81\x80", "text/plain; charset=windows-1252", std::nullopt, "a\xc2\x81\xc2\x80"},  // undefined byte: Latin-1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    EXPECT_EQ(decodePartText(c.bytes, c.contentType, c.encoding), c.expected);
  }
}

TEST(Decoders, Dates) {
  // 02:44:25 at -0700 is 09:44:25 UTC, the time the next line formats; there the day is padded
  // with a zero where this input has a space.
  EXPECT_EQ(parseInternalDate(" 7-Jul-1996 02:44:25 -0700")->secondsSince1970, 836732665.0);
  EXPECT_EQ(formatInternalDate(Date::fromUnix(836732665)), "07-Jul-1996 09:44:25 +0000");
  EXPECT_FALSE(parseInternalDate("17-Foo-1996 02:44:25 -0700"));
  struct Case {
    const char* input;
    std::optional<double> expected;
  };
  // Most rows spell the same instant, 09:23:25 UTC, in different ways; 04:23:25 EST is five hours
  // behind it. The row without seconds is 25 lower, and its year 96 means 1996.
  const Case cases[] = {
      {"Wed, 17 Jul 1996 02:23:25 -0700 (PDT)", 837595405},
      {"17 Jul 1996 09:23:25 GMT", 837595405},
      {"Wed, 17 Jul 96 02:23 -0700", 837595380},
      {"Wed Jul 17 1996 09:23:25 +0000", 837595405},
      {"Wed, 17 Jul 1996 04:23:25 EST", 837595405},
      {"garbage", std::nullopt},
      {"Wed, 45 Jul 1996 02:23:25 -0700", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto date = parseMessageDate(c.input);
    if (c.expected) {
      // ASSERT ends the test here, so the next line does not dereference an empty date.
      ASSERT_TRUE(date);
      EXPECT_EQ(date->secondsSince1970, *c.expected);
    } else {
      EXPECT_FALSE(date);
    }
  }
}

TEST(Decoders, MessageIDsAndParameters) {
  // The ids are separated by a folded line and a comment, neither of which may end up in the list.
  // The third has no @, so its text is all local part.
  auto ids = MessageID::parseList(" <a@b.c>\r\n\t<x.y@z> (comment) <no-domain>");
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], (MessageID{"a", "b.c"}));
  EXPECT_EQ(ids[1].bracketed(), "<x.y@z>");
  EXPECT_EQ(ids[2].bracketed(), "<no-domain>");
  EXPECT_EQ(MessageID::parseList("bare@id.example").size(), 1u);
  EXPECT_TRUE(MessageID::parseList("").empty());

  // The cut falls inside the euro sign, E2 82 AC, so the test passes only if the segments are
  // joined before conversion.
  Parameters continued = {{"filename*0*", "utf-8''%E2%82"}, {"filename*1*", "%AC.txt"}};
  EXPECT_EQ(parameterValue(continued, "filename"), "€.txt");
  Parameters encodedWord = {{"name", "=?utf-8?q?r=C3=A9sum=C3=A9.pdf?="}};
  EXPECT_EQ(parameterValue(encodedWord, "NAME"), "résumé.pdf");
  // Nine of the characters that suggestedFilename drops appear here, and the letters around them
  // close up.
  EXPECT_EQ(suggestedFilename(std::string("a:b/c?d%e*f|g\"h<i>j.txt"), "1", "text/plain"), "abcdefghij.txt");
  EXPECT_EQ(suggestedFilename(std::nullopt, "2.1", "image/png; x=y"), "part_2_1.png");
  EXPECT_EQ(suggestedFilename(std::string(), "3", "application/x-unknown"), "part_3.dat");
}

}  // namespace
}  // namespace quillmere::imap
