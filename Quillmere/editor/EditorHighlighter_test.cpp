/*
 * Checks what the highlighter leaves in each paragraph's layout formats, read back as short
 * strings or as a word list. The first group edits a sample document and expects the marks that a
 * new highlighter gives a clone of it, so results carried over from earlier passes must equal a
 * full check. The second group makes names known after a first pass and looks at the words still
 * marked and at the look of a mark. The whole suite rests on the shared spell checker and its
 * dictionary.
 */
#include "editor/EditorHighlighter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorTesting.h"
#include "editor/SpellChecker.h"

namespace quillmere::editor {
namespace {

// marks() recognises a link by this exact colour, so a highlighter whose marks it reads must be
// built with it; another colour would read as "other".
const QColor kLink(0x20, 0x60, 0xD0);

// Each mark the layout shows, as "<paragraph>:<text> link|misspelt".
std::vector<std::string> marks(QTextDocument& document) {
  // Range starts count from their own paragraph, hence the block's text below. The misspelling
  // property is asked first, and a range that is neither kind comes out as "other", so an
  // unexpected format fails a comparison instead of vanishing.
  std::vector<std::string> found;
  int paragraph = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++paragraph) {
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
      const QString text = block.text().mid(range.start, range.length);
      found.push_back(std::to_string(paragraph) + ":" + text.toStdString() +
                      (range.format.boolProperty(EditorHighlighter::kMisspelling) ? " misspelt"
                       : range.format.foreground().color() == kLink                     ? " link"
                                                                                        : " other"));
    }
  }
  return found;
}

// The marks a highlighter that never saw `document` before gives it.
std::vector<std::string> freshMarks(const QTextDocument& document) {
  // The clone carries the text and its character formats, links included, but not the marks, which
  // belong to the original's layout. It is declared before the highlighter, so the highlighter
  // goes first and still finds its document.
  std::unique_ptr<QTextDocument> copy(document.clone());
  copy->documentLayout();
  EditorHighlighter highlighter(copy.get(), kLink, &SpellChecker::shared());
  // QSyntaxHighlighter queues its first pass instead of making it in the constructor; without a
  // turn of the event loop there would be no marks to read.
  QCoreApplication::processEvents();
  return marks(*copy);
}

// The cursor's format is reset at the end, or text inserted next through the same cursor would
// continue the link.
void insertLink(QTextCursor& cursor, const QString& text) {
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref(QStringLiteral("https://example.com/"));
  cursor.insertText(text, link);
  cursor.setCharFormat({});
}

class EditorHighlighterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a dictionary the tests of this fixture are skipped, whereas the known-words tests
    // further down fail.
    if (!SpellChecker::shared().hasDictionary()) GTEST_SKIP() << "no Hunspell dictionary";
    document_.documentLayout();
  }

  // Two paragraphs with misspellings, an address, a path, an apostrophe
  // and a link, then a highlighter that has made its first pass.
  void start() {
    QTextCursor cursor(&document_);
    cursor.insertText(QStringLiteral("Thsi is the frist line to me@exmaple.com and /usr/shar/docs, it's recieve time "));
    // Both words are misspelt on purpose: they must show as one link and never as misspellings.
    insertLink(cursor, QStringLiteral("linkk heer"));
    cursor.insertText(QStringLiteral(" done.\nSecond paragrph with moar wrods."));
    // Built after the text is in, so the marks come from a first pass over whole paragraphs and
    // not from following insertions.
    highlighter_ = std::make_unique<EditorHighlighter>(&document_, kLink, &SpellChecker::shared());
    QCoreApplication::processEvents();
  }

  // Declared before the highlighter, so it is destroyed after it; the highlighter's destructor
  // still has to reach the paragraphs.
  QTextDocument document_;
  std::unique_ptr<EditorHighlighter> highlighter_;
};

TEST_F(EditorHighlighterTest, MarksMisspeltWordsOutsideLinksAddressesAndPaths) {
  start();
  EXPECT_EQ(marks(document_), (std::vector<std::string>{"0:Thsi misspelt", "0:frist misspelt", "0:recieve misspelt",
                                                        "0:linkk heer link", "1:paragrph misspelt", "1:moar misspelt",
                                                        "1:wrods misspelt"}));
}

using sample::type;

void erase(QTextDocument& document, int from, int to) {
  QTextCursor cursor(&document);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

// Removal and insertion reach the highlighter as one change. With `from` equal to `to` nothing is
// selected and the text goes in whole, as in a paste.
void replace(QTextDocument& document, int from, int to, const QString& text) {
  QTextCursor cursor(&document);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.insertText(text);
}

struct EditCase {
  const char* name;
  std::function<void(QTextDocument&)> edit;
};

TEST_F(EditorHighlighterTest, MarksAfterEditsEqualAFreshPass) {
  // Must stay equal to the text start() inserts before the link, since the positions below are
  // computed from it: "frist" starts at 12, "recieve" at 66 and the link at 79.
  const QString base = QStringLiteral("Thsi is the frist line to me@exmaple.com and /usr/shar/docs, it's recieve time ");
  const int link = static_cast<int>(base.size());
  const int frist = static_cast<int>(base.indexOf(QStringLiteral("frist")));
  const int address = static_cast<int>(base.indexOf(u'@'));
  const int path = static_cast<int>(base.indexOf(u'/'));
  const int recieve = static_cast<int>(base.indexOf(QStringLiteral("recieve")));
  const std::vector<EditCase> cases = {
      {"a word typed right", [&](QTextDocument& d) { type(d, frist + 5, QStringLiteral("s")); replace(d, frist, frist + 5, QStringLiteral("first")); }},
      {"a word fixed by typing in it", [&](QTextDocument& d) { erase(d, 2, 3); type(d, 3, QStringLiteral("s")); }},
      {"a space splits a word", [&](QTextDocument& d) { type(d, recieve + 3, QStringLiteral(" ")); }},
      {"a deleted space joins two words", [&](QTextDocument& d) { erase(d, frist - 1, frist); }},
      {"a sentence typed mid-paragraph", [&](QTextDocument& d) { type(d, frist, QStringLiteral("nwe and olde ")); }},
      {"an at sign makes a word an address", [&](QTextDocument& d) { type(d, recieve + 7, QStringLiteral("@x")); }},
      {"a deleted at sign frees the words", [&](QTextDocument& d) { erase(d, address, address + 1); }},
      {"a deleted slash frees a path's words", [&](QTextDocument& d) { erase(d, path, path + 1); erase(d, path + 4, path + 5); }},
      {"an apostrophe typed inside a word", [&](QTextDocument& d) { type(d, recieve + 3, QStringLiteral("'")); }},
      {"a digit typed into a word", [&](QTextDocument& d) { type(d, 2, QStringLiteral("4")); }},
      {"a paragraph split inside a word", [&](QTextDocument& d) { type(d, recieve + 3, QStringLiteral("\n")); }},
      {"two paragraphs joined", [&](QTextDocument& d) {
         // A block's length counts its separator, so length() - 1 is the place just before it, and
         // deleting one character there joins the paragraphs.
         QTextCursor end(&d);
         end.setPosition(d.begin().length() - 1);
         end.deleteChar();
       }},
      {"a selection across paragraphs deleted", [&](QTextDocument& d) { erase(d, recieve + 2, d.begin().length() + 9); }},
      {"a paste of misspelt text", [&](QTextDocument& d) { replace(d, frist, frist, QStringLiteral("wrng wurds\nhere and thare ")); }},
      {"text typed at the start and the end", [&](QTextDocument& d) {
         type(d, 0, QStringLiteral("Ok sso "));
         // characterCount() includes the final paragraph separator, so the last cursor position is
         // one less. It is read after the insertion at the start has moved everything.
         type(d, d.characterCount() - 1, QStringLiteral(" endd"));
       }},
      {"a misspelt word made a link", [&](QTextDocument& d) {
         // Only the format changes here: the mark on "frist" has to go although the paragraph's
         // text is the same as before.
         QTextCursor cursor(&d);
         cursor.setPosition(frist);
         cursor.setPosition(frist + 5, QTextCursor::KeepAnchor);
         QTextCharFormat anchor;
         anchor.setAnchor(true);
         anchor.setAnchorHref(QStringLiteral("https://example.com/"));
         cursor.mergeCharFormat(anchor);
       }},
      {"a link taken off its words", [&](QTextDocument& d) {
         QTextCursor cursor(&d);
         cursor.setPosition(link);
         cursor.setPosition(link + 10, QTextCursor::KeepAnchor);
         // Setting an empty format replaces the old one, where merging it would leave the anchor
         // in place; the ten characters of "linkk heer" then count as ordinary words.
         cursor.setCharFormat({});
       }},
      {"text typed inside a link", [&](QTextDocument& d) { type(d, link + 2, QStringLiteral("x y")); }},
      {"the same letter typed into a run of it", [&](QTextDocument& d) {
         // "aaa" becomes "aaaa" and then "aaaaa". Comparing old and new text cannot tell which
         // letter is the new one, so the marks behind it must come out right whichever is assumed.
         type(d, 0, QStringLiteral("aaa "));
         type(d, 1, QStringLiteral("a"));
         type(d, 4, QStringLiteral("a"));
       }},
      {"a word replaced by one of the same length", [&](QTextDocument& d) { replace(d, recieve, recieve + 7, QStringLiteral("receive")); }},
      {"everything deleted", [&](QTextDocument& d) { erase(d, 0, d.characterCount() - 1); }},
      {"an edit undone", [&](QTextDocument& d) {
         type(d, frist, QStringLiteral("zzq "));
         // The expectation is taken from whatever text remains, so it does not matter how many of
         // the typed letters one undo takes back.
         d.undo();
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The old highlighter goes before the text is cleared, and before start() attaches another:
    // two on one document would wipe each other's formats.
    highlighter_.reset();
    document_.clear();
    start();
    c.edit(document_);
    // The edit needs no event loop turn of its own, as QSyntaxHighlighter follows changes directly
    // from the document's signal.
    EXPECT_EQ(marks(document_), freshMarks(document_));
  }
}

// The words the highlighter marks in a one-paragraph document after a first
// pass and then `known` made known, with the format of the first mark.
struct Marks {
  QStringList words;
  QTextCharFormat first;
};

// With a single paragraph, positions in the block are also positions in `text`. Every range counts
// as a marked word, which holds because the text has no links.
Marks marksOf(const QString& text, const QStringList& known) {
  QTextDocument document;
  document.setPlainText(text);
  EditorHighlighter highlighter(&document, Qt::blue, &SpellChecker::shared());
  // Makes the pass at once, without the event loop. Names are therefore marked first, and
  // setKnownWords must discard those findings to clear them.
  highlighter.rehighlight();
  highlighter.setKnownWords(known);
  Marks marks;
  for (const QTextLayout::FormatRange& range : document.firstBlock().layout()->formats()) {
    if (marks.words.isEmpty()) marks.first = range.format;
    marks.words.append(text.mid(range.start, range.length));
  }
  return marks;
}

TEST(EditorHighlighterKnownWordsTest, MarksMisspellingsButNotTheRecipientsNames) {
  ASSERT_TRUE(SpellChecker::shared().hasDictionary());
  // "Priyanka Shah" is one known text but gives two words, and "oyelaran" must match the
  // capitalised form here. The expected words stand in text order.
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

// A misspelling reads as one, not as a highlight nor as a link: a wavy
// underline in the spelling colour (drawn by SpellingUnderlines) under text
// of its own colour, no background and no underline style of the text's
// own, which Qt Quick would draw straight.
TEST(EditorHighlighterKnownWordsTest, AMisspellingHasAWavyUnderlineUnlikeALink) {
  ASSERT_TRUE(SpellChecker::shared().hasDictionary());
  const Marks marks = marksOf(QStringLiteral("a wrod here"), {});
  // Stops the test on a mismatch, because the checks below would otherwise examine a default
  // format or another word's.
  ASSERT_EQ(marks.words, QStringList{QStringLiteral("wrod")});
  EXPECT_TRUE(marks.first.boolProperty(EditorHighlighter::kMisspelling));
  EXPECT_EQ(marks.first.underlineStyle(), QTextCharFormat::NoUnderline);
  EXPECT_FALSE(marks.first.fontUnderline());
  EXPECT_FALSE(marks.first.font().underline());
  // The highlighter's default spelling colour, as marksOf sets no other.
  EXPECT_EQ(marks.first.underlineColor(), QColor(0xE0, 0x3E, 0x3E));
  // Asks whether the property is present at all: even a foreground equal to the text's colour
  // would override it.
  EXPECT_FALSE(marks.first.hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_EQ(marks.first.background().style(), Qt::NoBrush);
}

}  // namespace
}  // namespace quillmere::editor
