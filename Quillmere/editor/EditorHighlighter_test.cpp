#include "editor/EditorHighlighter.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "editor/SpellChecker.h"

namespace quillmere::editor {
namespace {

// The words the highlighter marks in a one-paragraph document, with the
// format of the first mark.
struct Marks {
  QStringList words;
  QTextCharFormat first;
};

Marks marksOf(const QString& text, const QStringList& known) {
  QTextDocument document;
  document.setPlainText(text);
  EditorHighlighter highlighter(&document, Qt::blue, &SpellChecker::shared());
  highlighter.setKnownWords(known);
  highlighter.rehighlight();
  Marks marks;
  for (const QTextLayout::FormatRange& range : document.firstBlock().layout()->formats()) {
    if (marks.words.isEmpty()) marks.first = range.format;
    marks.words.append(text.mid(range.start, range.length));
  }
  return marks;
}

TEST(EditorHighlighterTest, MarksMisspellingsButNotTheRecipientsNames) {
  ASSERT_TRUE(SpellChecker::shared().hasDictionary());
  const QString text = QStringLiteral("Hi Priyanka and Oyelaran, thsi is teh plan");
  struct Case {
    const char* name;
    QStringList known;
    QStringList marked;
  } cases[] = {
      {"no names known", {}, {"Priyanka", "Oyelaran", "thsi", "teh"}},
      {"a recipient's name and address", {"Priyanka Shah", "oyelaran"}, {"thsi", "teh"}},
      {"names compared without case", {"PRIYANKA", "OYELARAN"}, {"thsi", "teh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(marksOf(text, c.known).words, c.marked);
  }
}

// A misspelling reads as one, not as a highlight: the spelling colour and an
// underline, no background.
TEST(EditorHighlighterTest, AMisspellingIsUnderlinedNotWashed) {
  ASSERT_TRUE(SpellChecker::shared().hasDictionary());
  const Marks marks = marksOf(QStringLiteral("a wrod here"), {});
  ASSERT_EQ(marks.words, QStringList{QStringLiteral("wrod")});
  EXPECT_TRUE(marks.first.fontUnderline());
  EXPECT_EQ(marks.first.foreground().color(), QColor(0xE0, 0x3E, 0x3E));
  EXPECT_EQ(marks.first.background().style(), Qt::NoBrush);
}

}  // namespace
}  // namespace quillmere::editor
