/*
 * Runs decodeHeaderText over a table of header strings and compares the UTF-8 it returns, from
 * joined encoded words to malformed ones that must come back unchanged.
 */
#include "net/imap/MimeWords.h"

#include <gtest/gtest.h>

namespace quillmere::imap {
namespace {

TEST(MimeWords, EncodedWordsInHeaders) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"=?utf-8?B?Q2Fmw6k=?=", "Café"},
      {"=?ISO-8859-1?Q?Andr=E9?= Pirard", "André Pirard"},
      {"=?utf-8?q?a?= =?utf-8?q?b?=", "ab"},                 // space between words dropped
      {"=?utf-8?q?a?=\r\n =?utf-8?q?_b?=", "a b"},
      {"Re: =?utf-8?q?hi?= there", "Re: hi there"},
      {"=?utf-8?q?broken", "=?utf-8?q?broken"},
      {"=?x-nonsense?q?abc?=", "abc"},
      {"plain \xe9t\xe9", "plain été"},                        // raw 8-bit, not UTF-8
      {"=?utf-8*en?q?hi?=", "hi"},
  };
  for (const auto& c : cases) {
    // The cases share the one EXPECT below, so the trace is what names the failing input.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(decodeHeaderText(c.input), c.expected);
  }
}

}  // namespace
}  // namespace quillmere::imap
