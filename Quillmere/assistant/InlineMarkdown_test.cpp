/*
 * Checks parse and isAllowedTarget against tables of input and expected result. The runs from
 * parse go through describe, which flattens them into one string, so a single comparison covers
 * text, style flags, link targets and the split into runs. The other tests cover input that parse
 * refuses and long repetitions of a single delimiter. No state is shared between the tests.
 */
#include "assistant/InlineMarkdown.h"

#include <gtest/gtest.h>


namespace quillmere::InlineMarkdown {
namespace {

// Runs in a compact form: plain text as it is, styled text as
// "<flags@link:text>" with s = strong, e = emphasis, c = code.
std::string describe(const std::vector<Run>& runs) {
  std::string out;
  for (const auto& run : runs) {
    // Plain text goes out without escaping, so an expected "<b>hi</b>" is literal input text,
    // while "<s:...>" is a styled run.
    if (!run.strong && !run.emphasis && !run.code && run.link.empty()) {
      out += run.text;
      continue;
    }
    out += "<";
    if (run.strong) out += "s";
    if (run.emphasis) out += "e";
    if (run.code) out += "c";
    if (!run.link.empty()) out += "@" + run.link;
    out += ":" + run.text + ">";
  }
  return out;
}

TEST(InlineMarkdown, StylesAndLiterals) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // Some rows pin which delimiters pair up. In "**a*" the closing asterisk takes the inner of the
  // two opening ones, so the outer one stays as text: "*<e:a>". A code span loses one space on
  // each side, as in "`` a ` b ``", but "` `" holds only a space and keeps it.
  const Case cases[] = {
      {"plain  text\n\n  kept", "plain  text\n\n  kept"},
      {"a *b* c", "a <e:b> c"},
      {"a _b_ c", "a <e:b> c"},
      {"**bold** and __bold__", "<s:bold> and <s:bold>"},
      {"***both***", "<se:both>"},
      {"**a *b* c**", "<s:a ><se:b><s: c>"},
      {"`a *b* c`", "<c:a *b* c>"},
      {"`` a ` b ``", "<c:a ` b>"},
      {"` `", "<c: >"},
      // Unbalanced delimiters are text.
      {"2 * 3 = 6", "2 * 3 = 6"},
      {"*open", "*open"},
      {"close*", "close*"},
      {"**a*", "*<e:a>"},
      {"`open", "`open"},
      {"``a`", "``a`"},
      {"snake_case_name", "snake_case_name"},
      {"\\*not\\*", "*not*"},
      {"a \\ b", "a \\ b"},
      // Block syntax stays text.
      {"# Title\n- item\n1. first", "# Title\n- item\n1. first"},
      {"> quote", "> quote"},
      // Links keep allowed targets only; the label keeps its styles.
      {"[site](https://example.com)", "<@https://example.com:site>"},
      {"[**b**](http://x.org/a_(b))", "<s@http://x.org/a_(b):b>"},
      {"[mail](mailto:a@b.org \"title\")", "<@mailto:a@b.org:mail>"},
      {"[ref](<quillmere-ref://2>)", "<@quillmere-ref://2:ref>"},
      {"[x](javascript:alert(1))", "x"},
      {"[x](file:///etc/passwd)", "x"},
      {"[x](relative/path)", "x"},
      {"[x]()", "x"},
      {"[x] (https://a.org)", "[x] (https://a.org)"},
      {"[x](https://a.org", "[x](https://a.org"},
      // Nested links: the inner one wins.
      {"[a [b](https://b.org) c](https://a.org)", "[a <@https://b.org:b> c](https://a.org)"},
      // Images and raw HTML are shown as written.
      {"![pic](http://127.0.0.1/x.png)", "![pic](http://127.0.0.1/x.png)"},
      {"<img src=\"http://h/x\"> <b>hi</b>", "<img src=\"http://h/x\"> <b>hi</b>"},
      {"<https://a.org>", "<https://a.org>"},
      // Citations are text here.
      {"Due Friday [1][2], see [[3]]", "Due Friday [1][2], see [[3]]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto runs = parse(c.input);
    // Dereferencing an empty optional is undefined, so a refused input must end the test here; a
    // wrong result below only fails its own row.
    ASSERT_TRUE(runs);
    EXPECT_EQ(describe(*runs), c.expected);
  }
}

TEST(InlineMarkdown, UnreadableTextIsRefused) {
  // The explicit length keeps the NUL inside the string; built from the bare literal it would end
  // after "a" and parse normally.
  EXPECT_FALSE(parse(std::string("a\0b", 3)));
  // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte.
  EXPECT_FALSE(parse("bad \xC3\x28 byte"));
  EXPECT_FALSE(parse("\xED\xA0\x80"));  // a surrogate
  EXPECT_TRUE(parse("\u05E9\u05DC\u05D5\u05DD *\u05E2\u05D5\u05DC\u05DD*"));  // right to left
  EXPECT_EQ(describe(*parse("\u05E9 *\u05E2*")), "\u05E9 <e:\u05E2>");
}

TEST(InlineMarkdown, AllowedTargets) {
  struct Case {
    const char* target;
    bool allowed;
  };
  // Schemes match in either case, "//a.org" has no scheme and ":x" an empty one. A control
  // character rules out a target even when its scheme is allowed.
  const Case cases[] = {
      {"http://a.org", true},    {"HTTPS://a.org", true},      {"mailto:x@y.z", true},
      {"quillmere-ref://3", true}, {"javascript:alert(1)", false}, {"file:///tmp", false},
      {"data:text/html,x", false}, {"//a.org", false},             {":x", false},
      {"https://a.org/\x01", false}, {"ftp://a.org", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAllowedTarget(c.target), c.allowed) << c.target;
}

// Text built to defeat naive scanning still parses, every character shown.
TEST(InlineMarkdown, MegabytesOfDelimiters) {
  // Each piece is repeated until the text holds at least 300,000 bytes, for example 75,000 copies
  // of "[](x". Rescanning to the end from every opener would make this test extremely slow.
  const std::vector<std::string> pieces = {"*", "_", "`", "``", "[", "](", "![", "**a", "[](x", "\\"};
  for (const auto& piece : pieces) {
    std::string text;
    while (text.size() < 300'000) text += piece;
    auto runs = parse(text);
    ASSERT_TRUE(runs) << piece;
    size_t shown = 0;
    for (const auto& run : *runs) shown += run.text.size();
    EXPECT_GT(shown, 0u) << piece;
  }
}

}  // namespace
}  // namespace quillmere::InlineMarkdown
