/*
 * Runs the exporter over small documents built from styled runs and compares the complete HTML
 * string. A table covers escaping, tag nesting, links and line breaks, and a separate test covers
 * formatting that the export drops.
 */
#include "editor/HTMLExport.h"

#include <gtest/gtest.h>

#include "editor/EditorTesting.h"

namespace quillmere::editor {
namespace {

using Run = sample::Run;

// The style is written out here and not taken from kMailStyle, so a change to that constant shows
// up as a failure.
QString div(const QString& inner) {
  return QStringLiteral("<div style=\"font-family:-apple-system,Helvetica,Arial,sans-serif;font-size:14px;line-height:1.5\">") +
         inner + QStringLiteral("</div>");
}

struct ExportCase {
  const char* name;
  std::vector<Run> runs;
  QString inner;  // null: no HTML at all
};

TEST(HTMLExport, WritesRunsOfTheDocument) {
  const RunStyle boldItalic{.bold = true, .italic = true};
  const RunStyle all{.bold = true, .italic = true, .underline = true, .strikethrough = true};
  const RunStyle underlinedLink{.underline = true, .link = QStringLiteral("https://example.com/?a=1&b=\"2\"")};
  const std::vector<ExportCase> cases = {
      {"empty body", {}, QString()},
      {"plain text however long", {{QStringLiteral("Hello & <world>\nsecond line").repeated(200)}}, QString()},
      {"one bold word among escaped text",
       {{QStringLiteral("Fish & chips <b>\n")}, {QStringLiteral("today"), sample::kBold}},
       QStringLiteral("Fish &amp; chips &lt;b&gt;<br><b>today</b>")},
      {"an entity the user typed is escaped once",
       {{QStringLiteral("&lt;")}, {QStringLiteral("x"), sample::kItalic}},
       QStringLiteral("&amp;lt;<i>x</i>")},
      {"bold italic: <i> outside <b>", {{QStringLiteral("both"), boldItalic}}, QStringLiteral("<i><b>both</b></i>")},
      {"every style in order", {{QStringLiteral("all"), all}}, QStringLiteral("<s><u><i><b>all</b></i></u></s>")},
      {"a link is never also underlined; & and \" in its target",
       {{QStringLiteral("site"), underlinedLink}},
       QStringLiteral("<a href=\"https://example.com/?a=1&amp;b=%222%22\">site</a>")},
      {"struck through text", {{QStringLiteral("old"), sample::kStrike}}, QStringLiteral("<s>old</s>")},
      {"a run across a line break stays one run",
       {{QStringLiteral("one\ntwo"), sample::kBold}},
       QStringLiteral("<b>one<br>two</b>")},
      {"a break between two styles stands alone",
       {{QStringLiteral("one"), sample::kBold}, {QStringLiteral("\ntwo")}},
       QStringLiteral("<b>one</b><br>two")},
      {"empty lines inside a run",
       {{QStringLiteral("a\n\nb"), sample::kUnderline}},
       QStringLiteral("<u>a<br><br>b</u>")},
      {"Shift+Return's line separator is a line feed",
       {{QStringLiteral("a\u2028b"), sample::kBold}},
       QStringLiteral("<b>a<br>b</b>")},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    sample::write(document, c.runs);
    const QString html = exportHTML(document);
    // Null and empty differ here: a null expectation means the export itself must be null, since
    // div() would wrap even an empty string in a div.
    if (c.inner.isNull())
      EXPECT_TRUE(html.isNull()) << html.toStdString();
    else
      EXPECT_EQ(html.toStdString(), div(c.inner).toStdString());
  }
}

// The text is bold so that there is HTML to compare; plain text would give a null string whatever
// its size or alignment.
TEST(HTMLExport, SizesAndAlignmentAreLeftOut) {
  QTextDocument document;
  sample::write(document, {{QStringLiteral("big"), sample::kBold}});
  QTextCursor cursor(&document);
  cursor.select(QTextCursor::Document);
  QTextCharFormat size;
  size.setProperty(QTextFormat::FontPixelSize, 30);
  size.setForeground(Qt::red);
  // Merging adds size and colour to the existing format, so the bold stays.
  cursor.mergeCharFormat(size);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.mergeBlockFormat(centred);
  EXPECT_EQ(exportHTML(document), div(QStringLiteral("<b>big</b>")));
}

}  // namespace
}  // namespace quillmere::editor
