/*
 * Checks pasting from the clipboard data down to the document, and the cleaning functions on their
 * own for large or broken input. pasteHTML runs one paste in a fresh editor and gathers the body,
 * the exported HTML and whether an object mark got in; the table of cases compares these with what
 * is expected. Plain text has its own test, since it takes on the style around it where HTML does
 * not. The last test calls cleanHTML and cleanPlainText directly, without an editor.
 */
#include "editor/PasteCleaner.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTextDocument>

#include "editor/EditorController.h"
#include "editor/EditorTesting.h"

namespace quillmere::editor {
namespace {

// Pastes into "[]" between the brackets, as the editor's paste does.
struct Pasted {
  QString body;
  QString html;
  bool hasObjects = false;
};

// The cursor stands between the two brackets, so spaces or line breaks left over at either end of
// the paste show up in the compared body.
Pasted pasteHTML(const QString& html) {
  sample::Editor editor;
  editor.controller.setBody(QStringLiteral("[]"));
  editor.controller.select(1, 1);
  QMimeData data;
  data.setHtml(html);
  editor.controller.pasteMimeData(data);
  // Lets events posted by the paste run before the results are read.
  QCoreApplication::processEvents();
  Pasted result{editor.controller.body(), editor.html()};
  result.hasObjects = editor.document.toRawText().contains(QChar::ObjectReplacementCharacter);
  // The controller's body and the document's own text have to agree after every paste.
  EXPECT_EQ(editor.controller.body(), editor.document.toPlainText());
  return result;
}

TEST(PasteCleaner, KeepsTextAndItsBasicStylesOnly) {
  struct Case {
    const char* name;
    QString html;
    // A null body is not compared; the row with scripts and forms uses this and is judged by its
    // export and the checks after it.
    QString body;
    // Rows whose text keeps no style and no link expect "(none)" here.
    QString exported;
  };
  // In the row of unclosed tags, "</b>" also closes the "<i>" opened inside it, so " after" is
  // plain and the later "</i>" finds nothing to close.
  const std::vector<Case> cases = {
      {"styles survive, fonts and colours don't",
       QStringLiteral("<span style=\"font-family:Comic Sans MS;color:red;font-size:40px;background:yellow\">big</span> "
                      "<b>bold</b> <i>it</i> <u>under</u> <s>gone</s>"),
       QStringLiteral("[big bold it under gone]"),
       QStringLiteral("[big <b>bold</b> <i>it</i> <u>under</u> <s>gone</s>]")},
      {"allowed links stay", QStringLiteral("<a href=\"https://example.com/?q=1\">site</a>"), QStringLiteral("[site]"),
       QStringLiteral("[<a href=\"https://example.com/?q=1\">site</a>]")},
      {"script links lose their link",
       QStringLiteral("<a href=\"javascript:alert(1)\">click</a> <a href=\"JaVaScRiPt:alert(1)\">me</a> "
                      "<a href=\"data:text/html,x\">data</a> <a href=\"file:///etc/passwd\">file</a>"),
       QStringLiteral("[click me data file]"), QStringLiteral("(none)")},
      {"scripts, styles and forms leave nothing runnable",
       QStringLiteral("<script>alert('x')</script><style>b{color:red}</style><form action=\"https://evil\">"
                      "<input value=\"in\"><button>Go</button></form>text"),
       QString(), QStringLiteral("(none)")},
      {"images and frames are dropped",
       QStringLiteral("a<img src=\"https://tracker.example/p.gif\" width=1 height=1>b"
                      "<iframe src=\"https://evil.example/\"></iframe>c<object data=\"x.swf\"></object>"),
       QStringLiteral("[abc]"), QStringLiteral("(none)")},
      {"list items become bullet lines",
       QStringLiteral("<ul><li>one</li><li><b>two</b></li></ul><ol><li>three</li></ol>"),
       QStringLiteral("[\u2022 one\n\u2022 two\n\u2022 three]"),
       QStringLiteral("[\u2022 one<br>\u2022 <b>two</b><br>\u2022 three]")},
      {"table cells become lines", QStringLiteral("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"),
       QStringLiteral("[a\nb\nc]"), QStringLiteral("(none)")},
      {"inline styles say what the elements don't, and take it back",
       QStringLiteral("<b style=\"font-weight:normal\"><span style=\"font-weight:700;font-style:italic\">strong</span> "
                      "<span style=\"text-decoration:line-through\">cut</span></b> <u style=\"text-decoration:none\">flat</u>"),
       QStringLiteral("[strong cut flat]"), QStringLiteral("[<i><b>strong</b></i> <s>cut</s> flat]")},
      {"references, literal brackets, collapsed spaces and pre",
       QStringLiteral("<p>a &amp; b &lt;c&gt; &#x1F600; &bogus; 1 < 2</p>\n\n  <p>  two\n   words </p><pre>x  y\nz</pre>"),
       QStringLiteral("[a & b <c> \U0001F600 &bogus; 1 < 2\ntwo words\nx  y\nz]"), QStringLiteral("(none)")},
      {"unclosed and stray tags", QStringLiteral("<b>open <i>both</b> after</i></div></p>"),
       QStringLiteral("[open both after]"), QStringLiteral("[<b>open </b><i><b>both</b></i> after]")},
      {"control characters and object marks are dropped", QStringLiteral("a\u0001b\uFFFCc&#0;d"), QStringLiteral("[abcd]"),
       QStringLiteral("(none)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pasted pasted = pasteHTML(c.html);
    if (!c.body.isNull()) {
      EXPECT_EQ(pasted.body.toStdString(), c.body.toStdString());
    }
    EXPECT_EQ(pasted.html.toStdString(), c.exported.toStdString());
    EXPECT_FALSE(pasted.hasObjects);
    // Script source must not turn up as text either, which also covers the row whose body is not
    // compared.
    EXPECT_FALSE(pasted.body.contains(QStringLiteral("alert")));
  }
}

TEST(PasteCleaner, PlainTextPasteKeepsTheStyleAroundIt) {
  sample::Editor editor;
  EditorController& controller = editor.controller;
  controller.setBody(QStringLiteral("ab"));
  controller.select(0, 2);
  controller.toggleBold();
  controller.select(1, 1);
  QMimeData data;
  // The length is given because the text holds a NUL, which would otherwise end it: x, CR, LF, y,
  // NUL and z make 6.
  data.setText(QString::fromUtf16(u"x\r\ny\0z", 6));
  controller.pasteMimeData(data);
  // CR LF became one line break and the NUL went, while both new lines took the bold of "a" and
  // "b".
  EXPECT_EQ(controller.body(), QStringLiteral("ax\nyzb"));
  EXPECT_EQ(editor.html(), QStringLiteral("<b>ax<br>yzb</b>"));
}

TEST(PasteCleaner, HostileSizesStayFastAndWhole) {
  // Deep nesting, a megabyte of markup and ten megabytes of text.
  QString nested = QStringLiteral("<div>").repeated(100000) + QStringLiteral("deep") + QStringLiteral("</div>").repeated(100000);
  QElapsedTimer timer;
  timer.start();
  // The markup is about 1.1 million characters, and its 100000 levels go far past the reader's
  // limit of 256 open elements, so most of the tags here are read as if absent.
  const CleanText deep = cleanHTML(nested);
  EXPECT_LT(timer.elapsed(), 20000);
  QString deepText;
  for (const auto& line : deep.lines)
    for (const auto& run : line) deepText += run.text;
  EXPECT_EQ(deepText, QStringLiteral("deep"));

  const CleanText big = cleanPlainText(QString(10 * 1024 * 1024, u'x'));
  // Stops the test here on failure, as the next line indexes the first line and run.
  ASSERT_EQ(big.lines.size(), 1u);
  EXPECT_EQ(big.lines[0][0].text.size(), 10 * 1024 * 1024);

  // Invalid UTF-8 arrives decoded with replacement characters; nothing is lost around it.
  const CleanText broken = cleanPlainText(QString::fromUtf8("a\xff\xfe" "b"));
  // Neither 0xFF nor 0xFE can occur in UTF-8, so each is decoded to one U+FFFD, which the cleaning
  // keeps because it is no control character.
  EXPECT_EQ(broken.lines[0][0].text, QStringLiteral("a\uFFFD\uFFFDb"));
}

}  // namespace
}  // namespace quillmere::editor
