/*
 * Pins down the results of plainText, snippet and escape with tables of inputs and exact outputs,
 * and checks plainText a second way against a slow model of its rules. That model,
 * referencePlainText, applies the regular expressions literally through ICU, while the function
 * under test scans by hand, so a mismatch on random markup shows where the two differ. Large
 * repetitive inputs guard the linear running time. The model and plainText must change together
 * whenever a rule changes.
 */
#include "text/HTMLText.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <random>

#include "text/Regex.h"

namespace quillmere {
namespace {

TEST(HTMLTextPlainText, Examples) {
  // Input first, expected text second. In "1 < 2 and 3 > 2" the span from "<" to ">" counts as a
  // tag, and the two spaces left around it become one. "<header>" opens a head block because names
  // match as prefixes. "&amp;#60;" ends as "<" because numeric references are decoded after the
  // named ones.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"<p></p><!-- x --> <br> \n\t", ""},
      {"<p>Hello</p><p>World</p>", "Hello\nWorld"},
      {"a<br>b<br/>c", "a\nb\nc"},
      {"a<br>b<br/><br />c", "a\nb\n\nc"},
      {"a<br><br><br><br>b", "a\n\nb"},
      {"Hello <br> <br> world", "Hello \n\nworld"},
      {"<STYLE>p{}</style>Hi", "Hi"},
      {"<script type=\"x\">alert(1)</SCRIPT>Hi", "Hi"},
      {"<!-- note -->Hi", "Hi"},
      {"<head><title>T</title></head>Body", "Body"},
      {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
      {"&#233; &#xe9;", "é é"},
      {"&#X41; &#12a; &#xD800; &#x110000; &#99999999999;", "&#X41; &#12a; &#xD800; &#x110000; &#99999999999;"},
      {"&amp;#60;", "<"},
      {"&amp;lt;", "<"},
      {"&nbsp;&nbsp;x", "x"},
      {"a&nbsp;&nbsp;&nbsp;b", "a b"},
      {"A&zwnj;B", "AB"},
      {"&eacute;", "&eacute;"},
      {"&#128512;&#x1F600;", "😀😀"},
      {"x &mdash; y&hellip; &ldquo;q&rdquo; &copy;&reg;&trade;", "x — y… “q” ©®™"},
      {"<div>one</div>\n\n\n<div>two</div>", "one\n\ntwo"},
      {"a\u00A0\u200B b\t\tc", "a b c"},
      {"line1\nline2", "line1\nline2"},
      {"  <b>x</b>  ", "x"},
      {"a<b", "a<b"},
      {"1 < 2 and 3 > 2", "1 2"},
      {"a <> b", "a <> b"},
      {"R&D & co", "R&D & co"},
      {"&", "&"},
      {"<header>x</head>y", "y"},
      {"<tr><td>a</td></tr><tr><td>b</td></tr>", "a\nb"},
      {"<li>one</LI><li>two</li>", "one\ntwo"},
  };
  for (auto [html, expected] : cases) EXPECT_EQ(HTMLText::plainText(html), expected) << html;
}

TEST(HTMLTextPlainText, UnclosedBlocksAndStrayMarkupAreKeptAsTheRulesSay) {
  // The block rule needs a closing tag; an unclosed script loses only its tags.
  EXPECT_EQ(HTMLText::plainText("<p>Hi</p><script>var a = 1;"), "Hi\nvar a = 1;");
  // Without "-->" the comment rule does not match, so the tag rule removes everything from the
  // first "<" to the ">" of "<b>".
  EXPECT_EQ(HTMLText::plainText("<!-- never closed <b>x</b>"), "x");
  EXPECT_EQ(HTMLText::plainText("<style>a{}</style"), "a{}</style");
  EXPECT_EQ(HTMLText::plainText("<"), "<");
  EXPECT_EQ(HTMLText::plainText("x <"), "x <");
}

TEST(HTMLTextPlainText, InvalidUTF8IsRepaired) {
  // The literals are split before "b" because it is a hexadecimal digit and would otherwise join
  // the \x escape.
  EXPECT_EQ(HTMLText::plainText("<b>a\xFF" "b</b>"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(HTMLText::plainText("\xC3"), "\xEF\xBF\xBD");
}

TEST(HTMLTextPlainText, HostileInputStaysFast) {
  // Each of these takes quadratic time or a deep stack with a backtracking
  // engine. (EXPECT_TRUE keeps a failure from printing megabytes.)
  std::string openers;
  // No title ever closes, so the first failed search for "</title>" must answer for the later
  // openers too. The tag step then removes them all.
  for (int i = 0; i < 60000; ++i) openers += "<title>";
  EXPECT_TRUE(HTMLText::plainText(openers).empty());
  std::string lessThans(400000, '<');
  EXPECT_TRUE(HTMLText::plainText(lessThans) == lessThans);
  std::string comments;
  for (int i = 0; i < 60000; ++i) comments += "<!--";
  EXPECT_TRUE(HTMLText::plainText(comments) == comments);
  // The first opener pairs with the only "-->", so one comment swallows the other openers.
  EXPECT_TRUE(HTMLText::plainText(comments + "-->x") == "x");
  std::string blankLines(500000, '\n');
  EXPECT_EQ(HTMLText::plainText("a" + blankLines + "b"), "a\n\nb");
  std::string longBlock = "<style>" + std::string(2'000'000, 'x') + "</style>ok";
  EXPECT_EQ(HTMLText::plainText(longBlock), "ok");
}

// plainText as its rules state it, with the regular expressions applied
// literally by ICU and references replaced from the last to the first.
std::string referencePlainText(const std::string& html) {
  if (html.empty()) return "";
  // The text is taken by value because an ICU matcher refers to its input instead of copying it;
  // the parameter outlives the matcher.
  auto replaceAll = [](icu::UnicodeString text, const char* pattern, uint32_t flags, const char16_t* replacement) {
    auto compiled = Regex::compile(pattern, flags);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(text, status));
    auto result = matcher->replaceAll(icu::UnicodeString(replacement), status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    return result;
  };
  auto text = Unicode::fromUTF8(html);
  // DOTALL lets a block or comment span lines, and \1 ignores case too, so "<STYLE>" closes with
  // "</style>".
  text = replaceAll(text, "<(style|script|head|title)[^>]*>.*?</\\1>|<!--.*?-->", UREGEX_CASE_INSENSITIVE | UREGEX_DOTALL, u"");
  // Must run before the tag rule, which would delete these tags without leaving a line break.
  text = replaceAll(text, "<br\\s*/?>|</(p|div|tr|li|h[1-6]|table|blockquote)>", UREGEX_CASE_INSENSITIVE, u"\n");
  text = replaceAll(text, "<[^>]+>", 0, u"");
  if (text.indexOf(u'&') >= 0) {
    // A short list is enough: the random alphabet can spell only three of the named entities, and
    // "&#39;" is decoded by the numeric step.
    const std::pair<const char16_t*, const char16_t*> named[] = {
        {u"&nbsp;", u" "}, {u"&amp;", u"&"}, {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&quot;", u"\""}, {u"&zwnj;", u""}};
    for (auto [entity, replacement] : named) text.findAndReplace(entity, replacement);
    auto numeric = Regex::compile("&#(x?)([0-9a-fA-F]+);");
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(numeric->matcher(text, status));
    std::vector<std::tuple<int32_t, int32_t, std::string, bool>> matches;
    while (matcher->find(status)) {
      matches.emplace_back(matcher->start(status), matcher->end(status), Unicode::toUTF8(matcher->group(2, status)),
                           matcher->group(1, status).length() > 0);
    }
    icu::UnicodeString decoded = text;
    // Going backwards keeps the stored offsets valid. In "&#39;&#39;" the matches are 0 to 5 and 5
    // to 10; replacing the first one first would move the second to 1.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
      auto& [start, end, digits, hex] = *it;
      char* stop = nullptr;
      // strtoull sets errno on overflow but does not clear it on success, so an old error would
      // reject a good number.
      errno = 0;
      unsigned long long value = std::strtoull(digits.c_str(), &stop, hex ? 16 : 10);
      // A leftover character means a letter among decimal digits, as in "&#12a;"; such references
      // stay as written.
      if (*stop || errno || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) continue;
      decoded.replace(start, end - start, static_cast<UChar32>(value));
    }
    text = decoded;
  }
  text = replaceAll(text, "[ \\t\\x{00A0}\\x{200B}\\x{200C}\\x{034F}\\x{FEFF}]+", 0, u" ");
  text = replaceAll(text, "\\n[ \\t]*(\\n[ \\t]*)+", 0, u"\n\n");
  text.trim();
  std::string out = Unicode::toUTF8(text);
  // UnicodeString::trim removes only white space up to U+0020 and the Unicode spaces; good enough for this alphabet.
  return out;
}

TEST(HTMLTextPlainText, AgreesWithTheLiteralRulesOnRandomMarkup) {
  // Fragments rather than single letters, so that whole tags, comments and references form often.
  // "ſcript" starts with the long s, which case-insensitive matching treats as "s".
  const std::vector<std::string> alphabet = {"<", ">", "/", "!--", "-->", "style", "STYLE", "script", "head", "title", "ſcript",
                                             "br", "p", "div", " ", "\n", "\t", "a", "&", "#", "x", "3", "9", ";", "&lt;",
                                             "&amp;", "&nbsp;", "\u00A0", "=", "\"", "</", "h2"};
  // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
  std::mt19937 random(20240613);
  for (int round = 0; round < 4000; ++round) {
    std::string html;
    int pieces = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < pieces; ++i) html += alphabet[random() % alphabet.size()];
    ASSERT_EQ(HTMLText::plainText(html), referencePlainText(html)) << "input: " << html;
  }
}

TEST(HTMLTextSnippet, Examples) {
  EXPECT_EQ(HTMLText::snippet("  Hello,\n\n   world  ", 220), "Hello, world");
  EXPECT_EQ(HTMLText::snippet("abcdef", 3), "abc");
  // The space is the third character and uses up the limit, then trimming the end drops it, so the
  // result is shorter than the limit.
  EXPECT_EQ(HTMLText::snippet("ab cdef", 3), "ab");
  EXPECT_EQ(HTMLText::snippet("a\u200Bb", 10), "a b");
  EXPECT_EQ(HTMLText::snippet("", 10), "");
  EXPECT_EQ(HTMLText::snippet(" \t\r\n ", 10), "");
  EXPECT_EQ(HTMLText::snippet("a\r\nb", 10), "a b");
  EXPECT_EQ(HTMLText::snippet("a\u00A0\u2003b", 10), "a b");
  EXPECT_EQ(HTMLText::snippet("a\x1F\v\fb\x7F", 10), "a\x1F b\x7F");  // separators are no white space
  // Characters are grapheme clusters: a flag and a family emoji are one each.
  EXPECT_EQ(HTMLText::snippet("🇩🇪👨‍👩‍👧xyz", 3), "🇩🇪👨‍👩‍👧x");
  // Each cluster starts with an ASCII byte but is three bytes long, so it must not take the
  // single-byte shortcut.
  EXPECT_EQ(HTMLText::snippet("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301");
  EXPECT_EQ(HTMLText::snippet("a\xFF" "b", 10), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(HTMLText::snippet("abc", 0), "");
}

TEST(HTMLTextSnippet, ReadsOnlyWhatThePreviewNeeds) {
  // Invalid bytes after the cut are never looked at, and a long text costs no more than a short one.
  std::string text = "Hello there " + std::string(5'000'000, 'x') + "\xFF";
  // The space counts towards the eight characters.
  EXPECT_EQ(HTMLText::snippet(text, 8), "Hello th");
}

TEST(HTMLTextEscape, Examples) {
  EXPECT_EQ(HTMLText::escape("x < y & z"), "x &lt; y &amp; z");
  EXPECT_EQ(HTMLText::escape("\"quoted\" it's"), "&quot;quoted&quot; it's");
  // Existing references are escaped again, so escaping a text twice changes it twice.
  EXPECT_EQ(HTMLText::escape("&lt;"), "&amp;lt;");
  EXPECT_EQ(HTMLText::escape("a > b"), "a &gt; b");
}

}  // namespace
}  // namespace quillmere
