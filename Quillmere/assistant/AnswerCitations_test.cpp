#include "assistant/AnswerCitations.h"

#include <gtest/gtest.h>

namespace quillmere::AnswerCitations {
namespace {

// Segments in a compact form: citations as "{n:text}", other styled text
// as "<flags@link:text>" (s strong, e emphasis, c code), plain text as is.
std::string describe(const std::vector<Segment>& segments) {
  std::string out;
  for (const auto& s : segments) {
    if (s.citation) {
      out += "{" + std::to_string(*s.citation) + ":" + s.text + "}";
    } else if (s.strong || s.emphasis || s.code || !s.link.empty()) {
      out += "<";
      if (s.strong) out += "s";
      if (s.emphasis) out += "e";
      if (s.code) out += "c";
      if (!s.link.empty()) out += "@" + s.link;
      out += ":" + s.text + ">";
    } else {
      out += s.text;
    }
  }
  return out;
}

TEST(AnswerCitations, CitedNumbers) {
  struct Case {
    const char* text;
    std::vector<int> numbers;
  };
  const Case cases[] = {
      {"", {}},
      {"Two [2] and one [1], two again [2].", {2, 1}},
      {"Leading zero [05], three digits [123], empty [], letter [a]", {5}},
      {"[[1]] and [99] and [0]", {1, 99, 0}},
      {"Arabic-Indic [\u0663] is no number", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(citedNumbers(c.text), c.numbers) << c.text;
}

TEST(AnswerCitations, Segments) {
  struct Case {
    const char* summary;
    const char* expected;
  };
  const Case cases[] = {
      {"Anna wrote [1].", "Anna wrote {1:[1]}."},
      // Every occurrence, repeats included; numbers beyond the sources too.
      {"[2] then [2] and [99]", "{2:[2]} then {2:[2]} and {99:[99]}"},
      // A leading zero cites the number, whose own marker is not written.
      {"Old [05].", "Old [05]."},
      {"Old [05], new [5].", "Old [05], new {5:[5]}."},
      {"Three digits [123] stay.", "Three digits [123] stay."},
      {"Nested [[1]]", "Nested [{1:[1]}]"},
      // Inline styles stay around and inside citations.
      {"**Pay the invoice** [3] *soon*", "<s:Pay the invoice> {3:[3]} <e:soon>"},
      {"**Due [1]**", "<s:Due >{1:[1]}"},
      {"Cited [1], then across styles *[1*]", "Cited {1:[1]}, then across styles {1:[1}{1:]}"},
      // A citation in code is shown as code text: the marker is still found.
      {"`[4]`", "{4:[4]}"},
      // Link text "1" is no marker; escaped brackets cite nothing.
      {"[1](https://a.org) and \\[2\\]", "<@https://a.org:1> and [2]"},
      // Block markers stay literal.
      {"# Today\n- one [1]\n1. two", "# Today\n- one {1:[1]}\n1. two"},
      // Unreadable Markdown: plain text, citations still linked.
      {"bad \xC3\x28 **x** [1]", "bad \xEF\xBF\xBD( **x** {1:[1]}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(describe(segments(c.summary)), c.expected);
  }
  EXPECT_EQ(describe(segments(std::string("a\0b [1]", 7))), "a\xEF\xBF\xBD" "b {1:[1]}");
}

TEST(AnswerCitations, RichTextEscapesEverything) {
  const std::string html =
      linkCitations("<img src=x> & \"q\" [x](https://a.org/?a=1&b=\"2\") [1]\nline", "#5B5BEF");
  EXPECT_EQ(html,
            "<span style=\"white-space:pre-wrap\">&lt;img src=x&gt; &amp; &quot;q&quot; "
            "<a href=\"https://a.org/?a=1&amp;b=&quot;2&quot;\">x</a> "
            "<a href=\"quillmere-ref://1\" style=\"color:#5B5BEF;text-decoration:none;font-weight:600;"
            "font-size:11.5px;vertical-align:middle\">[1]</a><br>line</span>");
  // Only the allowed targets and citations make anchors.
  const std::string hostile = linkCitations(
      "![i](http://127.0.0.1:9/i.png) <a href=\"javascript:x\">a</a> [f](file:///etc/passwd) [j](javascript:alert(1))",
      "#000000");
  EXPECT_EQ(hostile.find("<a "), std::string::npos) << hostile;
  EXPECT_EQ(hostile.find("<img"), std::string::npos) << hostile;
}

}  // namespace
}  // namespace quillmere::AnswerCitations
