/*
 * Exercises EditorController on a bare QTextDocument with no view: runs are written straight into
 * the document, a selection is reported and commands are called. Several tests walk a table of
 * cases over the fixture's one document and controller, so each case first empties what the last
 * one left. Formatting is judged by the exported HTML, text by body(). The rules that act on typed
 * text are deferred, so settle() has to run between type() and a check of their result.
 */
#include "editor/EditorController.h"

#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QTextDocument>

#include "editor/EditorTesting.h"
#include "editor/HTMLExport.h"

namespace quillmere::editor {
namespace {

using Run = sample::Run;

// document_ is declared before controller_, so on teardown the controller goes first, while its
// document still exists. Keep that order, as the controller holds on to a document it does not
// own.
class EditorControllerTest : public ::testing::Test {
 protected:
  EditorControllerTest() {
    controller_.setSpellChecking(false);
    controller_.setDocument(&document_);
  }
  ~EditorControllerTest() override { controller_.setDocument(nullptr); }

  // Writes past the controller, whose cursor and selection are not told, so tests call select()
  // afterwards with positions in the new text.
  void write(const std::vector<sample::Run>& runs) { sample::write(document_, runs); }
  // Types as the view does: at the cursor, which then follows the text.
  void type(const QString& text) {
    const int end = sample::type(document_, controller_.cursorPosition(), text);
    controller_.select(end, end);
  }
  // The deferred clean-up runs.
  static void settle() { QCoreApplication::processEvents(); }
  // A body with no formatted run exports as an empty string, which reads "(none)" here, so that a
  // table row can expect it in plain sight.
  QString html() const { return sample::divContents(controller_.html()); }

  QTextDocument document_;
  EditorController controller_;
};

// One command given twice on one selection. The command is a pointer to a member function, so
// bold, italic and underline share the same loop; start and end count UTF-16 units, the end
// excluded.
struct ToggleCase {
  const char* name;
  std::vector<sample::Run> runs;
  int start, end;
  void (EditorController::*command)();
  QString after;       // once
  QString afterAgain;  // the same command again on the same selection
};

TEST_F(EditorControllerTest, TogglesOverASelection) {
  // In the first row only 4 of the 10 selected characters are bold, so the first call adds bold
  // and the second, finding it throughout, removes it. Underline asks the first character alone:
  // with only "u" underlined the first call clears the word, and the second, now starting plain,
  // underlines all five letters.
  const std::vector<ToggleCase> cases = {
      {"half bold becomes all bold, then all plain",
       {{QStringLiteral("half"), sample::kBold}, {QStringLiteral(" plain")}}, 0, 10, &EditorController::toggleBold,
       QStringLiteral("<b>half plain</b>"), QStringLiteral("(none)")},
      {"italic keeps bold",
       {{QStringLiteral("word"), sample::kBold}}, 0, 4, &EditorController::toggleItalic,
       QStringLiteral("<i><b>word</b></i>"), QStringLiteral("<b>word</b>")},
      {"underline: the first character decides",
       {{QStringLiteral("u"), sample::kUnderline}, {QStringLiteral("nder")}}, 0, 5, &EditorController::toggleUnderline,
       QStringLiteral("(none)"), QStringLiteral("<u>under</u>")},
      {"underline of a selection that starts plain",
       {{QStringLiteral("pl")}, {QStringLiteral("ain"), sample::kUnderline}}, 0, 5, &EditorController::toggleUnderline,
       QStringLiteral("<u>plain</u>"), QStringLiteral("(none)")},
      {"only the selection changes",
       {{QStringLiteral("one two three")}}, 4, 7, &EditorController::toggleBold,
       QStringLiteral("one <b>two</b> three"), QStringLiteral("(none)")},
  };
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.name);
    controller_.setBody(QString());
    document_.clear();
    write(c.runs);
    // Set once for both calls: toggling changes formats and not the text, so the positions still
    // hold for the second one.
    controller_.select(c.start, c.end);
    (controller_.*c.command)();
    EXPECT_EQ(html().toStdString(), c.after.toStdString());
    (controller_.*c.command)();
    EXPECT_EQ(html().toStdString(), c.afterAgain.toStdString());
  }
}

TEST_F(EditorControllerTest, NothingSelectedFormatsTheNextTypedText) {
  write({{QStringLiteral("Hello ")}});
  controller_.select(6, 6);
  controller_.toggleBold();
  EXPECT_EQ(html(), "(none)");  // the text itself is unchanged
  EXPECT_TRUE(controller_.typingFormat().fontWeight() > QFont::Medium);
  type(QStringLiteral("world"));
  settle();
  EXPECT_EQ(html(), "Hello <b>world</b>");

  // Moving the cursor drops a pending change.
  controller_.toggleItalic();
  // The italic was pending at 11, the end of "Hello world". Going to 0 discards it, so "Oh, "
  // comes out neither italic nor bold.
  controller_.select(0, 0);
  EXPECT_FALSE(controller_.hasPendingFormat());
  type(QStringLiteral("Oh, "));
  settle();
  EXPECT_EQ(html(), "Oh, Hello <b>world</b>");
}

// The formatting bar shows a command "on" where pressing it would take its
// style away: the caret's typing style, or the selection by the commands'
// own rules (bold and italic throughout, underline by the first character,
// every line a bullet).
TEST_F(EditorControllerTest, FormatStateIsWhatTheCommandsWouldTakeAway) {
  struct Case {
    const char* name;
    std::vector<sample::Run> runs;
    int start, end;
    bool bold, italic, underline, list;
  };
  const RunStyle boldItalic{.bold = true, .italic = true};
  // A caret takes its state from the character before it: at 8 in "plain bold" that is the "o" of
  // "bold". A bullet line such as "• a" takes 3 positions and its line end 1, so 0 to 7 covers
  // exactly two bullet lines, while 0 to 9 also takes in "c" and turns the list state off.
  const std::vector<Case> cases = {
      {"caret after bold text", {{QStringLiteral("plain ")}, {QStringLiteral("bold"), sample::kBold}}, 8, 8,
       true, false, false, false},
      {"caret after plain text", {{QStringLiteral("bold"), sample::kBold}, {QStringLiteral(" plain")}}, 8, 8,
       false, false, false, false},
      {"selection wholly bold and italic", {{QStringLiteral("both"), boldItalic}, {QStringLiteral(" no")}}, 0, 4,
       true, true, false, false},
      {"selection half bold", {{QStringLiteral("half"), sample::kBold}, {QStringLiteral(" plain")}}, 0, 10,
       false, false, false, false},
      {"underline: the first character decides",
       {{QStringLiteral("u"), sample::kUnderline}, {QStringLiteral("nder")}}, 0, 5, false, false, true, false},
      {"every selected line a bullet", {{QStringLiteral("\u2022 a\n\u2022 b\nc")}}, 0, 7,
       false, false, false, true},
      {"one selected line not a bullet", {{QStringLiteral("\u2022 a\n\u2022 b\nc")}}, 0, 9,
       false, false, false, false},
      {"caret on a bullet's line", {{QStringLiteral("a\n\u2022 b")}}, 5, 5, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_.clear();
    write(c.runs);
    controller_.select(c.start, c.end);
    EXPECT_EQ(controller_.isBold(), c.bold);
    EXPECT_EQ(controller_.isItalic(), c.italic);
    EXPECT_EQ(controller_.isUnderlined(), c.underline);
    EXPECT_EQ(controller_.isList(), c.list);
  }
}

// The state follows the caret, a command and a pending style, announcing
// each change once; a plain body shows nothing on.
TEST_F(EditorControllerTest, FormatStateFollowsTheCaretAndTheCommands) {
  write({{QStringLiteral("plain ")}, {QStringLiteral("bold"), sample::kBold}});
  int changes = 0;
  QObject::connect(&controller_, &EditorController::formatStateChanged, [&] { ++changes; });
  struct FormatStep {
    const char* name;
    std::function<void()> act;
    bool bold;
    int changes;
  };
  // The steps share one document and must run in this order, as changes is a running total.
  // Selecting 0 to 5 announces nothing by itself, since "plain" is no more bold than the caret was
  // before it; only the toggle brings the total from 4 to 5.
  const std::vector<FormatStep> steps = {
      {"caret into the bold word", [&] { controller_.select(8, 8); }, true, 1},
      {"along it", [&] { controller_.select(9, 9); }, true, 1},
      {"back to the plain one", [&] { controller_.select(3, 3); }, false, 2},
      {"Bold pending at the caret", [&] { controller_.toggleBold(); }, true, 3},
      {"the caret moves on: no longer pending", [&] { controller_.select(2, 2); }, false, 4},
      {"the plain word selected and made bold", [&] {
         controller_.select(0, 5);
         controller_.toggleBold();
       }, true, 5},
      {"a plain body", [&] { controller_.setRich(false); }, false, 6},
  };
  for (const FormatStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    EXPECT_EQ(controller_.isBold(), step.bold);
    EXPECT_EQ(changes, step.changes);
  }
}

TEST_F(EditorControllerTest, ListPrefixesEveryLineOrNone) {
  struct Case {
    const char* name;
    QString body;
    int start, end;
    QString once;
    int againStart, againEnd;  // where the view's selection is then
    QString twice;
  };
  // In the first row one line already has its bullet, so the first call adds only the two missing
  // ones and 7 characters become 11. With every line bulleted, the second call removes them all. A
  // range that ends just where a line starts, as 0 to 2 in "a\nb", leaves that line out. U+2028
  // separates lines as a paragraph end does and reads as "\n" in the body.
  const std::vector<Case> cases = {
      {"three lines, one already a bullet", QStringLiteral("a\n\u2022 b\nc"), 0, 7,
       QStringLiteral("\u2022 a\n\u2022 b\n\u2022 c"), 0, 11, QStringLiteral("a\nb\nc")},
      {"empty body", QString(), 0, 0, QStringLiteral("\u2022 "), 2, 2, QString()},
      {"the cursor's line only", QStringLiteral("a\nb\nc"), 2, 2, QStringLiteral("a\n\u2022 b\nc"), 4, 4,
       QStringLiteral("a\nb\nc")},
      {"a selection ending at a line start leaves that line", QStringLiteral("a\nb"), 0, 2,
       QStringLiteral("\u2022 a\nb"), 0, 4, QStringLiteral("a\nb")},
      {"Shift+Return lines count", QStringLiteral("a\u2028b"), 0, 3, QStringLiteral("\u2022 a\n\u2022 b"), 0, 7,
       QStringLiteral("a\nb")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_.clear();
    sample::write(document_, {{c.body}});
    controller_.select(c.start, c.end);
    controller_.toggleList();
    EXPECT_EQ(controller_.body().toStdString(), c.once.toStdString());
    controller_.select(c.againStart, c.againEnd);
    controller_.toggleList();
    EXPECT_EQ(controller_.body().toStdString(), c.twice.toStdString());
  }
}

TEST_F(EditorControllerTest, LinksTheSelectionOrInsertsTheAddress) {
  struct Case {
    const char* name;
    QString body;
    int start, end;
    QString address;
    QString html;  // "(refused)" leaves the document as it was
  };
  // The address is trimmed and a missing scheme becomes https, while a scheme that was typed keeps
  // its spelling. The emoji takes two UTF-16 units, so 5 is the end of its row's text; with
  // nothing selected there, the completed target goes in as the text, not the typed "x.org". The
  // remaining rows must be turned down as a whole.
  const std::vector<Case> cases = {
      {"a bare domain gets https", QStringLiteral("see here"), 4, 8, QStringLiteral("  example.com/a?b=1\t"),
       QStringLiteral("see <a href=\"https://example.com/a?b=1\">here</a>")},
      {"mailto as entered", QStringLiteral("mail me"), 0, 4, QStringLiteral("mailto:ann@example.com"),
       QStringLiteral("<a href=\"mailto:ann@example.com\">mail</a> me")},
      {"any case of an allowed scheme", QStringLiteral("x"), 0, 1, QStringLiteral("HTTPS://Example.com"),
       QStringLiteral("<a href=\"HTTPS://Example.com\">x</a>")},
      {"nothing selected, beside an emoji: the address is inserted and linked", QStringLiteral("Hi \U0001F600"), 5, 5,
       QStringLiteral("x.org"), QStringLiteral("Hi \U0001F600<a href=\"https://x.org\">https://x.org</a>")},
      {"other schemes", QStringLiteral("x"), 0, 1, QStringLiteral("javascript://alert(1)"), QStringLiteral("(refused)")},
      {"script without slashes", QStringLiteral("x"), 0, 1, QStringLiteral("javascript:alert(1)"), QStringLiteral("(refused)")},
      {"file links", QStringLiteral("x"), 0, 1, QStringLiteral("file:///etc/passwd"), QStringLiteral("(refused)")},
      {"only spaces", QStringLiteral("x"), 0, 1, QStringLiteral("   "), QStringLiteral("(refused)")},
      {"no host", QStringLiteral("x"), 0, 1, QStringLiteral("https://"), QStringLiteral("(refused)")},
      {"no address", QStringLiteral("x"), 0, 1, QStringLiteral("mailto:"), QStringLiteral("(refused)")},
      {"not an address", QStringLiteral("x"), 0, 1, QStringLiteral("exa mple.com"), QStringLiteral("(refused)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document_.clear();
    sample::write(document_, {{c.body}});
    controller_.select(c.start, c.end);
    const bool linked = controller_.addLink(c.address);
    if (c.html == u"(refused)") {
      EXPECT_FALSE(linked);
      EXPECT_EQ(controller_.body(), c.body);
      EXPECT_EQ(html(), "(none)");
    } else {
      EXPECT_TRUE(linked);
      EXPECT_EQ(html().toStdString(), c.html.toStdString());
    }
  }
}

TEST_F(EditorControllerTest, LinkDialogLinksTheSelectionItWasOpenedFor) {
  write({{QStringLiteral("one two")}});
  controller_.select(0, 3);
  int asked = 0;
  QObject::connect(&controller_, &EditorController::linkRequested, [&] { ++asked; });
  controller_.requestLink();
  EXPECT_EQ(asked, 1);
  controller_.select(7, 7);  // the dialog took the focus somewhere else
  // Had requestLink() not kept the range, the empty selection at 7 would make this insert the
  // address at the end instead of linking "one".
  EXPECT_TRUE(controller_.addLink(QStringLiteral("a.org")));
  EXPECT_EQ(html(), "<a href=\"https://a.org\">one</a> two");
}

TEST_F(EditorControllerTest, TypingRules) {
  struct Case {
    const char* name;
    QString typed;
    QString body;
    QString html;
  };
  // A quote opens after a space or an opening bracket and closes after a letter or punctuation,
  // which also gives the apostrophe in "it's". The full stop after the web address and the space
  // that sets off the detection both stay outside the link. The last two rows stay unlinked for
  // different reasons: one has no space after it, the other has a scheme that is not linked.
  const std::vector<Case> cases = {
      {"quotes curl by what precedes them", QStringLiteral("She said \"it's 'fine'\" (\"ok\")"),
       QStringLiteral("She said \u201Cit\u2019s \u2018fine\u2019\u201D (\u201Cok\u201D)"), QStringLiteral("(none)")},
      {"two hyphens make a dash", QStringLiteral("wait--what"), QStringLiteral("wait\u2014what"), QStringLiteral("(none)")},
      {"a web address becomes a link once a space follows", QStringLiteral("go to www.example.com. now"),
       QStringLiteral("go to www.example.com. now"),
       QStringLiteral("go to <a href=\"https://www.example.com\">www.example.com</a>. now")},
      {"a mail address at a line end", QStringLiteral("ann@example.org\nbye"), QStringLiteral("ann@example.org\nbye"),
       QStringLiteral("<a href=\"mailto:ann@example.org\">ann@example.org</a><br>bye")},
      {"text typed after a link is no part of it", QStringLiteral("https://a.io/x ok"), QStringLiteral("https://a.io/x ok"),
       QStringLiteral("<a href=\"https://a.io/x\">https://a.io/x</a> ok")},
      {"no link without the following space", QStringLiteral("www.example.com"), QStringLiteral("www.example.com"),
       QStringLiteral("(none)")},
      {"other schemes are never links", QStringLiteral("javascript:alert(1) "), QStringLiteral("javascript:alert(1) "),
       QStringLiteral("(none)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller_.setBody(QString());
    // type() begins at the controller's cursor, which has to be back at 0 now that the body is
    // empty.
    controller_.select(0, 0);
    type(c.typed);
    settle();
    EXPECT_EQ(controller_.body().toStdString(), c.body.toStdString());
    EXPECT_EQ(html().toStdString(), c.html.toStdString());
  }
}

TEST_F(EditorControllerTest, UndoTakesBackASubstitutionInOneStep) {
  type(QStringLiteral("a \""));
  settle();
  ASSERT_EQ(controller_.body(), QStringLiteral("a \u201C"));
  // The straight quote returns rather than vanishing, because the substitution is an undo step
  // apart from the typing. The undo goes to the document itself, and the body still follows it.
  document_.undo();
  EXPECT_EQ(controller_.body(), QStringLiteral("a \""));

  // Replacing the text restarts the undo history, so the undo further down can reach only what is
  // typed from here on.
  controller_.setBody(QString());
  controller_.select(0, 0);
  type(QStringLiteral("x--"));
  settle();
  ASSERT_EQ(controller_.body(), QStringLiteral("x\u2014"));
  document_.undo();
  EXPECT_EQ(controller_.body(), QStringLiteral("x--"));
}

TEST_F(EditorControllerTest, BodyFollowsTheDocument) {
  int changed = 0;
  QObject::connect(&controller_, &EditorController::bodyChanged, [&] { ++changed; });
  const QString text = QStringLiteral("a < b & c\nline two\n\nfour");
  controller_.setBody(text);
  EXPECT_EQ(controller_.body(), text);
  EXPECT_EQ(document_.toPlainText(), text);
  EXPECT_EQ(changed, 1);
  controller_.setBody(text);  // the same text changes nothing
  EXPECT_EQ(changed, 1);

  controller_.select(0, 0);
  type(QStringLiteral("x"));
  // No settle() before this: the body is updated with the edit itself, not with the deferred
  // clean-up.
  EXPECT_EQ(controller_.body(), QStringLiteral("x") + text);
  EXPECT_EQ(changed, 2);

  // A replaced body loses its formatting.
  controller_.select(0, 3);
  controller_.toggleBold();
  controller_.setBody(QStringLiteral("new"));
  EXPECT_EQ(html(), "(none)");

  // What the document cannot hold is left out, and the body says so.
  controller_.setBody(QString::fromUtf16(u"a\0b\uFFFCc\r\nd", 9));
  // The length of 9 is given because the text has a zero inside, at which a zero-terminated read
  // would stop; it takes in the literal's closing zero too. The zeros and U+FFFC are dropped and
  // "\r\n" becomes one line end, which leaves "abc" and "d".
  EXPECT_EQ(controller_.body(), QStringLiteral("abc\nd"));
  EXPECT_EQ(controller_.body(), document_.toPlainText());
}

TEST_F(EditorControllerTest, CommandsWithoutADocumentDoNothing) {
  EditorController detached;
  detached.select(0, 3);
  detached.toggleBold();
  detached.toggleUnderline();
  detached.toggleList();
  EXPECT_FALSE(detached.addLink(QStringLiteral("a.org")));
  EXPECT_TRUE(detached.html().isNull());
}

TEST_F(EditorControllerTest, BiggerSmallerAndAlignmentShowButAreNotExported) {
  write({{QStringLiteral("big"), sample::kBold}, {QStringLiteral(" text")}});
  controller_.select(0, 8);
  controller_.bigger();
  controller_.bigger();
  controller_.align(Qt::AlignRight);
  QTextCursor probe(&document_);
  probe.setPosition(1);
  // A cursor reads the format of the character before it, so position 1 looks at the "b" of "big".
  // The display size shows up as FontPixelSize, a property that RunStyle does not carry.
  EXPECT_TRUE(probe.charFormat().hasProperty(QTextFormat::FontPixelSize));
  EXPECT_EQ(probe.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(html(), "<b>big</b> text");
}

}  // namespace
}  // namespace quillmere::editor
