#include "text/Linkify.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// The linked pieces of the text with their URLs, "piece -> url".
std::vector<std::string> linked(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& link : Linkify::find(text))
    out.push_back(text.substr(link.begin, link.end - link.begin) + " -> " + link.url);
  return out;
}

TEST(LinkifyTest, FindsWebAndMailAddressesInText) {
  struct Case {
    std::string text;
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {"See https://example.com/a?b=1#c for more", {"https://example.com/a?b=1#c -> https://example.com/a?b=1#c"}},
      {"HTTP://EXAMPLE.COM/X", {"HTTP://EXAMPLE.COM/X -> http://EXAMPLE.COM/X"}},
      {"go to www.example.org.", {"www.example.org -> http://www.example.org"}},
      {"Write to ann.lee+news@mail.example.co.uk, thanks",
       {"ann.lee+news@mail.example.co.uk -> mailto:ann.lee+news@mail.example.co.uk"}},
      {"mailto:bob@example.com?subject=hi", {"mailto:bob@example.com?subject=hi -> mailto:bob@example.com?subject=hi"}},
      // Sentence punctuation and unbalanced brackets stay outside.
      {"(see https://example.com/page)", {"https://example.com/page -> https://example.com/page"}},
      {"https://en.wikipedia.org/wiki/Mail_(disambiguation)!",
       {"https://en.wikipedia.org/wiki/Mail_(disambiguation) -> https://en.wikipedia.org/wiki/Mail_(disambiguation)"}},
      {"<https://example.com/x>", {"https://example.com/x -> https://example.com/x"}},
      {"\"https://example.com\"", {"https://example.com -> https://example.com"}},
      // Non-ASCII paths stay whole; a no-break space ends the address.
      {"https://de.example.org/Bücher\u00A0next", {"https://de.example.org/Bücher -> https://de.example.org/Bücher"}},
      // Two links, one after the other.
      {"a@b.io and https://x.io", {"a@b.io -> mailto:a@b.io", "https://x.io -> https://x.io"}},
      // A mail address inside a web address is part of it.
      {"https://user@example.com/p", {"https://user@example.com/p -> https://user@example.com/p"}},
  };
  for (const auto& c : cases) EXPECT_EQ(linked(c.text), c.links) << c.text;
}

TEST(LinkifyTest, LinksNothingElse) {
  for (const std::string text : {
           "javascript:alert(1)", "ftp://example.com/file", "file:///etc/passwd", "data:text/html,hi",
           "http://", "https:// spaced", "xhttps://example.com", "www.example", "www.-bad.com",
           "user@localhost", "@example.com", "ann@example.c0m", "a@b", "mailto:nobody", "plain words only",
           "version 1.2.3 and e.g. this", "", "ann@@example.com"}) {
    EXPECT_EQ(linked(text), std::vector<std::string>()) << text;
  }
}

TEST(LinkifyTest, StopsLinkingPastTheLimit) {
  const std::string link = " https://example.com ";
  std::string text(Linkify::kMaxUTF16Units - link.size(), 'a');
  text += link;
  EXPECT_EQ(Linkify::utf16Length(text), Linkify::kMaxUTF16Units);
  EXPECT_EQ(Linkify::find(text).size(), 1u);
  text += "b";
  EXPECT_TRUE(Linkify::find(text).empty());

  // The limit counts UTF-16 units: "€" is 3 bytes but 1 unit, "😀" 4 bytes but 2.
  EXPECT_EQ(Linkify::utf16Length("€😀a"), 4u);
  std::string euros;
  for (size_t i = 0; i < 100'000; ++i) euros += "€";
  euros += link;
  EXPECT_EQ(Linkify::find(euros).size(), 1u);
}

TEST(LinkifyTest, HostileRunsStayLinear) {
  // Repeated almost-addresses must not rescan the text: each of these would
  // take minutes if every start read to the end.
  for (const std::string unit : {"www.-", "a@-", ")", "a.", "@a.", "https://a))"}) {
    std::string text;
    while (text.size() < 190'000) text += unit;
    const auto start = std::chrono::steady_clock::now();
    Linkify::find(text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << unit;
  }
}

}  // namespace
}  // namespace quillmere
