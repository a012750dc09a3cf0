/*
 * Compares whole strings, so a joiner that is missing, doubled or misplaced fails its case; the
 * last three inputs hold no scheme with an address right behind it and must come back unchanged,
 * the empty text included.
 */
#include "models/base/LinkText.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(LinkTextTest, TheSchemeStaysWithTheAddress) {
  const QString joiner(QChar(0x2060));
  struct Case {
    QString text;
    QString expected;
  } cases[] = {
      {"Learn more at https://support.google.com/mail/?p=BadCredentials",
       "Learn more at https://" + joiner + "support.google.com/mail/?p=BadCredentials"},
      {"http://a.example and ftp://b.example", "http://" + joiner + "a.example and ftp://" + joiner + "b.example"},
      {"No address here: 535 5.7.8", "No address here: 535 5.7.8"},
      {"A scheme alone, https:// then nothing", "A scheme alone, https:// then nothing"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(keepLinksWhole(c.text), c.expected) << c.text.toStdString();
}

}  // namespace
}  // namespace quillmere
