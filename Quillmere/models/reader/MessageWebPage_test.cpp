/*
 * Pins what the message cleaning removes and the text of the page, its key and its scripts. The
 * tables for sanitize and stripTrackers are checked twice, against a written result and against
 * the stated regular expression run over the whole text, so the linear search and the pattern
 * cannot drift apart. The pattern helpers model a single pass, so clean(), which repeats the
 * passes, is compared with written results alone. The later tests compare generated text with
 * literals: a changed style rule, colour or script wording has to be changed here too.
 */
#include "models/reader/MessageWebPage.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

namespace quillmere {
namespace {

// What the stated expressions remove when run over the whole text.
QString replacedByPattern(const QString& pattern, QRegularExpression::PatternOptions options, QString text) {
  // Matches are replaced in one pass from left to right. Text that a removal joins up is not
  // searched again, which is what a single call of sanitize or stripTrackers does as well.
  return text.replace(QRegularExpression(pattern, options), QString());
}
// With "." matching line breaks, a script body that spans several lines is matched up to its
// closing tag.
QString sanitizedByPattern(const QString& text) {
  return replacedByPattern(MessageWebPage::sanitizerPattern(),
                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption, text);
}
// Only case is ignored here; unlike in the sanitizer's helper, "." stops at a line break. The
// options belong to the pattern: run with others, it is no longer the reference for the linear
// search.
QString strippedByPattern(const QString& text) {
  return replacedByPattern(MessageWebPage::trackerPattern(), QRegularExpression::CaseInsensitiveOption, text);
}

// The texts are UTF-16 literals so that a case can hold U+017F and U+212A, which case-insensitive
// matching treats as s and k.
struct CleaningCase {
  const char16_t* input;
  const char16_t* expected;
};

// A tag ends at the first ">", even one inside a quoted attribute. In the srcdoc case the match
// stops at the ">" of the inner img, so the leftover quote and bracket stay behind as plain text
// in front of the b.
TEST(MessageWebPage, SanitizeRemovesActiveElements) {
  const CleaningCase cases[] = {
      {u"a<SCRIPT type=\"text/javascript\">\nalert(1);\nvar x = '<b>';\n</Script>b", u"ab"},
      {u"a<script src=\"x.js\"/>b", u"ab"},
      {u"a<script src=\"x.js\">b", u"ab"},  // unclosed: the tag alone
      {u"a<script>x</script>b<script>y</script>c", u"abc"},  // each up to its own closing tag
      {u"<base href=\"https://evil.example/\">x", u"x"},
      {u"<meta charset=\"utf-8\"><meta name=\"x\">", u"<meta charset=\"utf-8\"><meta name=\"x\">"},
      {u"<meta HTTP-EQUIV=\"refresh\" content=\"0;url=https://x\">x", u"x"},
      {u"<link rel=\"stylesheet\" href=\"https://x/a.css\">x", u"x"},
      {u"a<iframe src=\"https://x\">inner\n</iframe>b", u"ab"},
      {u"a<iframe src=\"https://x\">b", u"ab"},  // unclosed: the tag alone, so no frame renders
      {u"a<IFRAME\nsrcdoc=\"<img src=https://x/p.gif>\">b<p>c", u"a\">b<p>c"},
      {u"a<object data=\"https://x/o.png\" type=\"image/png\">b", u"ab"},
      {u"a<embed type=\"text/html\" src=\"data:text/html,<img src=x>\">b", u"a\">b"},
      {u"a<object data=\"x\"><param name=\"a\"></object>b", u"ab"},
      {u"a<\u017Fcript>x</script>b<lin\u212A href=x>c", u"abc"},  // characters that fold onto s and k
      {u"a<scripts>b", u"ab"},  // the pattern has no word boundary after the name
      {u"<p>plain</p>", u"<p>plain</p>"},
      {u"a<script", u"a<script"},
  };
  // A lone surrogate (broken UTF-16) becomes U+FFFD before matching.
  EXPECT_EQ(MessageWebPage::sanitize(QString::fromUtf16(u"a<script>\xD800</script>b\xDC00")), QString::fromUtf16(u"ab\xFFFD"));
  // Here the broken unit lies inside the tag and goes with it, so no U+FFFD is left in the result.
  EXPECT_EQ(MessageWebPage::stripTrackers(QString::fromUtf16(u"a<img width=1 \xD800>b")), QStringLiteral("ab"));
  // The lone surrogates stay out of this table because the pattern helper does not turn them into
  // U+FFFD, so its result would differ.
  for (const auto& c : cases) {
    const QString input = QString::fromUtf16(c.input);
    EXPECT_EQ(MessageWebPage::sanitize(input), QString::fromUtf16(c.expected)) << input.toStdString();
    EXPECT_EQ(MessageWebPage::sanitize(input), sanitizedByPattern(input)) << input.toStdString();
  }
}

// A size counts with double quotes, single quotes or none, with spaces round the "=" and with a px
// suffix. The whole number decides: 20 begins with a 2 but stays, and 3 is just over the limit.
TEST(MessageWebPage, StripTrackersRemovesTrackingImages) {
  const CleaningCase cases[] = {
      {u"a<img src=\"x.png\" width=\"1\" height=\"1\">b", u"ab"},
      {u"a<img src=\"x.png\" width='0'>b", u"ab"},
      {u"a<img src=\"x.png\" height=2 alt=\"\">b", u"ab"},
      {u"a<img src=\"x.png\" WIDTH = \"2px\">b", u"ab"},
      {u"a<img src=\"x.png\" width=1/>b", u"ab"},
      {u"a<img src=\"x.png\" style=\"display: none\">b", u"ab"},
      {u"a<img src=\"x.png\" style=\"visibility:hidden\">b", u"ab"},
      {u"a<img src=\"https://mail.example.com/track/abc.png\">b", u"ab"},
      {u"a<img src=\"https://x.example/pixel?id=1\">b", u"ab"},
      {u"a<img src=\"https://x.example/o.gif\">b", u"ab"},
      {u"a<img src=\"https://us1.list-manage.com/track/open.php?u=1\">b", u"ab"},
      {u"a<img src=\"x.png\" width=\"20\">b", u"a<img src=\"x.png\" width=\"20\">b"},
      {u"a<img src=\"x.png\" width=\"3\">b", u"a<img src=\"x.png\" width=\"3\">b"},
      {u"a<img src=\"logo.png\" alt=\"Logo\">b", u"a<img src=\"logo.png\" alt=\"Logo\">b"},
      {u"a<imgx width=1>b", u"a<imgx width=1>b"},  // not an img tag
      {u"a<img src=\"data:image/png;base64,AAAA\" width=\"120\">b", u"a<img src=\"data:image/png;base64,AAAA\" width=\"120\">b"},
      // The width alternative may end on the tag's own ">": the match then
      // runs on to the next ">", as the expression has it.
      {u"a<img width=1><p>b", u"ab"},
  };
  for (const auto& c : cases) {
    const QString input = QString::fromUtf16(c.input);
    EXPECT_EQ(MessageWebPage::stripTrackers(input), QString::fromUtf16(c.expected)) << input.toStdString();
    // Cases such as the match that runs on past the tag's own ">" are kept on purpose: the search
    // has to agree with the expression even where that takes more than the img tag.
    EXPECT_EQ(MessageWebPage::stripTrackers(input), strippedByPattern(input)) << input.toStdString();
  }
}

// Random texts made of the pieces the patterns care about: the linear
// search must remove exactly what the expressions remove.
TEST(MessageWebPage, CleaningMatchesThePatternsOnRandomTexts) {
  // Openers come without their ">" and closing tags stand alone, so the texts hold unclosed,
  // nested and stray tags as well as whole ones. Near misses such as "<imgx" and " width=20" test
  // that the search does not remove too much.
  const QStringList pieces = {
      u"<script"_qs, u"<SCRIPT"_qs, u"</script>"_qs, u">"_qs, u"<iframe"_qs, u"</IFRAME>"_qs, u"<meta"_qs,
      u" http-equiv"_qs, u"<base"_qs, u"<link"_qs, u"<object"_qs, u"</object>"_qs, u"<EMBED"_qs, u"<img"_qs, u"<IMG"_qs,
      u" width=1"_qs, u" height='2px'"_qs, u" width=20"_qs, u" style=display:none"_qs, u" src=/track"_qs,
      u"x"_qs, u"\n"_qs, u"<\u017Fcript"_qs, u"<imgx"_qs, u"/>"_qs, u"'"_qs, u"\""_qs, u"<lin\u212A"_qs, u"<"_qs, u" "_qs};
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(34);
  // Both bounds are inclusive, hence the size less one; a text has 1 to 24 pieces.
  std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1), length(1, 24);
  for (int round = 0; round < 3000; ++round) {
    QString text;
    for (int n = length(random); n > 0; --n) text += pieces[pick(random)];
    // Each pass is compared by itself on the same untouched text. The assertion ends the test at
    // the first difference and prints the text that caused it.
    ASSERT_EQ(MessageWebPage::sanitize(text), sanitizedByPattern(text)) << text.toStdString();
    ASSERT_EQ(MessageWebPage::stripTrackers(text), strippedByPattern(text)) << text.toStdString();
  }
}

// Hostile mail: openers that never close. A quadratic search would take
// minutes here; the test only has to finish.
TEST(MessageWebPage, CleaningStaysLinearOnUnclosedOpeners) {
  // The only ">" is at the very end, so the first opener's tag runs over all the others and the
  // whole text is a single match.
  const QString scripts = QStringLiteral("<script ").repeated(200000) + u'>';
  EXPECT_TRUE(MessageWebPage::sanitize(scripts).isEmpty());
  // None of these has a closing tag, so each opening tag goes by itself and its x stays. Looking
  // through the rest of the text for "</iframe>" anew at each opener would make this quadratic.
  const QString iframes = QStringLiteral("<iframe>x").repeated(200000);
  EXPECT_EQ(MessageWebPage::sanitize(iframes), QStringLiteral("x").repeated(200000));
  // No http-equiv appears anywhere, so nothing may be removed, although each opener could be
  // followed to the far end in search of one.
  const QString metas = QStringLiteral("<meta a=b ").repeated(200000) + u'>';
  EXPECT_EQ(MessageWebPage::sanitize(metas), metas);
  // The same for img: each opener has a tag end to reach but no sign of a tracker on the way.
  const QString images = QStringLiteral("<img src=x ").repeated(200000) + u'>';
  EXPECT_EQ(MessageWebPage::stripTrackers(images), images);
  const QString words = QStringLiteral("<imgx ").repeated(200000) + u'>';
  EXPECT_EQ(MessageWebPage::stripTrackers(words), words);
  // The width marks a tracker, but with no ">" in the text no tag is complete and everything
  // stays.
  const QString noEnd = QStringLiteral("<img width=1 ").repeated(200000);
  EXPECT_EQ(MessageWebPage::stripTrackers(noEnd), noEnd);
}

// A removal joins the text around it; what it joins into a tag that either
// pass removes is removed too, however the pieces are split.
TEST(MessageWebPage, CleaningRemovesWhatItsRemovalsJoinUp) {
  const CleaningCase cases[] = {
      {u"a<lin<link>k rel=\"prefetch\" href=\"https://x/p\">b", u"ab"},
      {u"a<lin<img src=\"t.gif\" width=\"1\">k rel=\"stylesheet\" href=\"https://x/s.css\">b", u"ab"},
      {u"a<im<script>x</script>g src=\"https://x/open/1.gif\">b", u"ab"},
      {u"a<ifr<base href=x>ame srcdoc=\"<img src=https://x/i.png>\">b", u"a\">b"},
      {u"a<meta http-e<link>quiv=\"refresh\" content=\"0;url=https://x\">b", u"ab"},
      {u"a<scr<lin<link>k>ipt>x</script>b", u"ab"},
      {u"<p>plain <b>mail</b> &amp; <img src=\"cid:1\"></p>", u"<p>plain <b>mail</b> &amp; <img src=\"cid:1\"></p>"},
  };
  // The sixth case takes three removals: the inner "<link>" goes, which joins "<lin" and "k>" into
  // a second one; removing that joins "<scr" and "ipt>" into a script element, which then goes
  // with its content.
  for (const auto& c : cases) {
    const QString input = QString::fromUtf16(c.input);
    EXPECT_EQ(MessageWebPage::clean(input), QString::fromUtf16(c.expected)) << input.toStdString();
  }
  // Built to rejoin more often than mail ever needs: nothing of it is a tag.
  const QString layered = QStringLiteral("<lin").repeated(100) + QStringLiteral("<link>") + QStringLiteral("k>").repeated(100);
  // Each pass takes out the innermost "<link>" and joins the next, 101 layers in all. The check
  // asks only that no "<" is left, so it does not depend on how many rounds clean() allows before
  // it escapes the text.
  EXPECT_FALSE(MessageWebPage::clean(layered).contains(u'<'));
}

// The script and the one-pixel image are in the input and absent from the expected page, which
// shows that page() cleans the HTML itself and callers pass it raw.
TEST(MessageWebPage, PageWrapsTheCleanedHTMLInTheStyledRoot) {
  const QString page = MessageWebPage::page(
      QStringLiteral("<p>Hi</p><script>alert(1)</script><img src=\"t.gif\" width=\"1\">"), false, false,
      QStringLiteral("#0A84FF"));
  EXPECT_EQ(page.toStdString(),
            QStringLiteral(
                "<!doctype html><html><head><meta charset=\"utf-8\">"
                "<meta name=\"viewport\" content=\"width=device-width\"><style>\n"
                ":root { color-scheme: light; }\n"
                "html, body { margin: 0; padding: 0; overflow: hidden; }\n"
                "#quillmere-root { display: flow-root; }\n"
                "body { font: 15px/1.6 -apple-system, system-ui, sans-serif; color: #1F1F1F; background: transparent; "
                "overflow-wrap: anywhere; }\n"
                "img { max-width: 100%; height: auto; }\n"
                "table { max-width: 100%; }\n"
                "a { color: #5B5BEF; }\n"
                "a:focus-visible, area:focus-visible { outline: 2px solid #0A84FF; outline-offset: 2px; border-radius: 3px; }\n"
                "pre { white-space: pre-wrap; }\n"
                "blockquote { margin: 0 0 0 2px; padding-left: 12px; border-left: 2px solid #6B6B6B55; color: #6B6B6B; }\n"
                "</style></head><body><div id=\"quillmere-root\"><p>Hi</p></div></body></html>")
                .toStdString());
}

// The colours are read from the finished page rather than from colors(), so the test also covers
// their way through styleText. Both rows on paper expect the light set, whatever dark says.
TEST(MessageWebPage, ColourSetsFollowTheSchemeExceptOnPaper) {
  struct Case {
    bool onPaper, dark;
    const char* scheme;
    const char* text;
    const char* link;
    const char* quote;
    bool padded;
  } cases[] = {
      {false, false, "light", "#1F1F1F", "#5B5BEF", "#6B6B6B", false},
      {false, true, "dark", "#F4F4F5", "#8B8EFA", "#93939A", false},
      {true, false, "light", "#1F1F1F", "#5B5BEF", "#6B6B6B", true},
      {true, true, "light", "#1F1F1F", "#5B5BEF", "#6B6B6B", true},
  };
  for (const auto& c : cases) {
    const QString page = MessageWebPage::page(QStringLiteral("x"), c.onPaper, c.dark, QStringLiteral("#0A84FF"));
    SCOPED_TRACE(::testing::Message() << "onPaper " << c.onPaper << " dark " << c.dark);
    EXPECT_TRUE(page.contains(QStringLiteral(":root { color-scheme: %1; }").arg(QLatin1String(c.scheme))));
    EXPECT_TRUE(page.contains(QStringLiteral("sans-serif; color: %1;").arg(QLatin1String(c.text))));
    EXPECT_TRUE(page.contains(QStringLiteral("a { color: %1; }").arg(QLatin1String(c.link))));
    const QString quote = QLatin1String(c.quote);
    // Joined with + because arg() reads up to two digits after a "%": "%155" would be marker 15
    // followed by a 5. The 55 after the six colour digits is the alpha part, which makes the
    // border about one third opaque.
    EXPECT_TRUE(page.contains(QStringLiteral("2px solid ") + quote + QStringLiteral("55; color: ") + quote + QStringLiteral("; }")));
    // Compared with the flag rather than just expected, so the padding must also be missing when
    // the page is not on paper.
    EXPECT_EQ(page.contains(QStringLiteral("overflow-wrap: anywhere; padding: 16px; }")), c.padded);
  }
}

TEST(MessageWebPage, PageKeyChangesWithEachInput) {
  const QString blue = QStringLiteral("#0A84FF");
  const QString key = MessageWebPage::pageKey(QStringLiteral("<p>x</p>"), false, false, false, blue);
  // Equal inputs must give equal keys, or a page that could stay would be loaded again.
  EXPECT_EQ(key, MessageWebPage::pageKey(QStringLiteral("<p>x</p>"), false, false, false, blue));
  // The tail fixes the order of the parts after the hash: remote content, paper, scheme, focus
  // colour.
  EXPECT_TRUE(key.endsWith(QStringLiteral("|false|false|light|#0A84FF")));
  EXPECT_NE(key, MessageWebPage::pageKey(QStringLiteral("<p>y</p>"), false, false, false, blue));
  EXPECT_NE(key, MessageWebPage::pageKey(QStringLiteral("<p>x</p>"), true, false, false, blue));
  EXPECT_NE(key, MessageWebPage::pageKey(QStringLiteral("<p>x</p>"), false, true, false, blue));
  // A new accent rings the focused link in its colour.
  EXPECT_NE(key, MessageWebPage::pageKey(QStringLiteral("<p>x</p>"), false, false, false, QStringLiteral("#FF375F")));
  // On paper the colours stay light, but the key still changes.
  EXPECT_NE(MessageWebPage::pageKey(QStringLiteral("x"), false, true, false, blue),
            MessageWebPage::pageKey(QStringLiteral("x"), false, true, true, blue));
}

TEST(MessageWebPage, HeightScriptPostsTheMeasureThroughTheBridge) {
  const QString script = MessageWebPage::heightScript();
  // The measuring expression is embedded whole as the value of height, so it must remain a single
  // expression and not become a list of statements.
  EXPECT_TRUE(script.contains(QStringLiteral("postMessage({ height: ") + MessageWebPage::measureScript() +
                              QStringLiteral(", ready: ready });")));
  // This is the value of kBridgeName written out; the script finds the bridge object under that
  // name only if it was registered under the same one.
  EXPECT_TRUE(script.contains(QStringLiteral("channel.objects.quillmereHeight")));
  EXPECT_TRUE(script.contains(QStringLiteral("addEventListener('load', markReady)")));
  EXPECT_FALSE(script.contains(QStringLiteral("setTimeout")));  // timers never fire there
  // The keyboard's part runs on the same connection, before it closes.
  EXPECT_TRUE(script.endsWith(MessageWebPage::keyboardScript() + QStringLiteral("});\n")));
  EXPECT_TRUE(MessageWebPage::keyboardScript().contains(QStringLiteral("host.postFocus(")));
}

}  // namespace
}  // namespace quillmere
