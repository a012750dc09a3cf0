#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>
#include <vector>

class QMimeData;
class QTextDocument;

namespace quillmere::editor {

class EditorHighlighter;

// The composer's handle on its message body: the formatting commands, the
// paste path, the input conveniences (link detection, smart quotes and
// dashes) and the body's two forms, `body` (plain text, updated on every
// change) and `html` (for sending and saving). It works on a QTextDocument,
// the editor view's (through `textDocument`) or a bare one in tests; the
// view reports its cursor and selection. Every command does nothing while
// no document is attached. Main thread only.
class EditorController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuickTextDocument* textDocument READ textDocument WRITE setTextDocument NOTIFY textDocumentChanged)
  Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY selectionChanged)
  Q_PROPERTY(int selectionStart READ selectionStart WRITE setSelectionStart NOTIFY selectionChanged)
  Q_PROPERTY(int selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY selectionChanged)
  // The body as plain text: block ends and line separators are "\n".
  Q_PROPERTY(QString body READ body WRITE setBody NOTIFY bodyChanged)
  // The body as HTML, or "" when it has no formatted run.
  Q_PROPERTY(QString html READ html NOTIFY contentChanged)
  // Off: formatting commands do nothing, pastes are plain, no link detection.
  Q_PROPERTY(bool rich READ rich WRITE setRich NOTIFY richChanged)
  // Picks the link colour of the appearance (both taken when the document attaches).
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  Q_PROPERTY(bool spellChecking READ spellChecking WRITE setSpellChecking NOTIFY spellCheckingChanged)
  // Whether each formatting command is "on" where it would act now: the
  // command would take its style away again (toggle() and the others below
  // read the same rule). All false while the body is plain or detached.
  Q_PROPERTY(bool isBold READ isBold NOTIFY formatStateChanged)
  Q_PROPERTY(bool isItalic READ isItalic NOTIFY formatStateChanged)
  Q_PROPERTY(bool isUnderlined READ isUnderlined NOTIFY formatStateChanged)
  Q_PROPERTY(bool isList READ isList NOTIFY formatStateChanged)

 public:
  // Trait masks of toggle(), as the formatting controls pass them.
  enum Trait { ItalicTrait = 1, BoldTrait = 2 };
  Q_ENUM(Trait)

  explicit EditorController(QObject* parent = nullptr);
  ~EditorController() override;

  QQuickTextDocument* textDocument() const { return quickDocument_; }
  void setTextDocument(QQuickTextDocument* document);
  // Attaches a bare document; `document` must outlive the controller or be
  // detached with nullptr first.
  void setDocument(QTextDocument* document);
  QTextDocument* document() const { return document_; }

  int cursorPosition() const { return cursor_; }
  int selectionStart() const { return selectionStart_; }
  int selectionEnd() const { return selectionEnd_; }
  void setCursorPosition(int position);
  void setSelectionStart(int position);
  void setSelectionEnd(int position);
  // Selection and cursor together, the cursor at `end`.
  void select(int start, int end);

  QString body() const { return body_; }
  // Replaces the whole text when `text` differs from the document's; the new
  // text loses all formatting, and the undo history starts again.
  void setBody(const QString& text);
  QString html() const;

  bool rich() const { return rich_; }
  void setRich(bool rich);
  bool dark() const { return dark_; }
  void setDark(bool dark);
  bool spellChecking() const { return spellChecking_; }
  void setSpellChecking(bool on);
  // Texts whose words the spelling marks leave alone (the recipients'
  // names); kept for the next document too.
  void setKnownWords(const QStringList& words);
  // The link colours of the light and the dark appearance.
  void setLinkColors(QColor light, QColor dark);

  // Bold (BoldTrait) or italic (ItalicTrait): a selection that has the
  // trait throughout loses it, any other gains it; with nothing selected the
  // next text typed at the cursor takes the change.
  Q_INVOKABLE void toggle(int traitMask);
  Q_INVOKABLE void toggleBold() { toggle(BoldTrait); }
  Q_INVOKABLE void toggleItalic() { toggle(ItalicTrait); }
  // The selection's first character decides: underlined, the selection
  // loses it; else all of it gains it. Pending with nothing selected.
  Q_INVOKABLE void toggleUnderline();
  // Adds or removes "• " at the start of the selection's lines.
  Q_INVOKABLE void toggleList();
  // Asks the view for a link address (linkRequested) for the selection of
  // now; addLink() then links that range.
  Q_INVOKABLE void requestLink();
  // Links the requested range (else the selection) to the target typed as
  // `address`; with an empty range the target is inserted as text and
  // linked. False, with nothing changed, for an address that gives no link.
  Q_INVOKABLE bool addLink(const QString& address);
  // Display only: the size of the selection (or of the next text typed) one
  // point up or down, and the alignment of the selection's paragraphs.
  Q_INVOKABLE void bigger() { changeSize(+1); }
  Q_INVOKABLE void smaller() { changeSize(-1); }
  Q_INVOKABLE void align(int alignment);
  // Inserts the clipboard's content, cleaned, over the selection.
  Q_INVOKABLE void paste();
  void pasteMimeData(const QMimeData& data);
  // Plain text typed in one step over the selection (or at the cursor), as
  // one undo step; the body follows as for typing.
  Q_INVOKABLE void insertText(const QString& text);

  bool isBold() const { return formatState_.bold; }
  bool isItalic() const { return formatState_.italic; }
  bool isUnderlined() const { return formatState_.underline; }
  bool isList() const { return formatState_.list; }

  // The display highlighter over the attached document, or null.
  EditorHighlighter* highlighter() const { return highlighter_; }

  // The format text typed at the cursor now gets (a pending change included).
  QTextCharFormat typingFormat() const;
  bool hasPendingFormat() const { return pending_.has_value(); }

 Q_SIGNALS:
  void textDocumentChanged();
  void selectionChanged();
  void bodyChanged();
  void contentChanged();
  void richChanged();
  void darkChanged();
  void spellCheckingChanged();
  void formatStateChanged();
  // The view asks for a link address, then calls addLink().
  void linkRequested();

 private:
  struct OwnEdit;
  struct Range {
    int start = 0;
    int end = 0;
    bool isEmpty() const { return start >= end; }
  };

  struct FormatState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool list = false;
    bool operator==(const FormatState&) const = default;
  };

  Range selection() const;
  // Every run of `range` has the style: bold with `bold`, else italic.
  bool hasThroughout(Range range, bool bold) const;
  // The starts of the lines `range` touches, ascending.
  std::vector<int> lineStarts(Range range) const;
  bool startsWithBullet(int position) const;
  bool allBulleted(const std::vector<int>& starts) const;
  FormatState currentFormatState() const;
  void refreshFormatState();
  QTextCursor cursorAt(int position) const;
  QTextCursor cursorOver(Range range) const;
  QTextCharFormat formatBefore(int position) const;
  void mergeOver(Range range, const QTextCharFormat& format);
  void mergePending(const QTextCharFormat& change);
  void changeSize(int step);

  void onContentsChange(int position, int removed, int added);
  void updateBody();
  // Puts `text` in place of the document's, unformatted, as no step to undo.
  void replaceText(const QString& text);
  void applyInputRules(int position);
  bool replaceTyped(int from, int to, const QString& text);
  void detectLinkBefore(int position);
  void scheduleNormalise(int from, int to);
  void afterEdits();
  void normalise();
  void makeHighlighter();

  QPointer<QQuickTextDocument> quickDocument_;
  QPointer<QTextDocument> document_;
  EditorHighlighter* highlighter_ = nullptr;  // owned by the document
  int cursor_ = 0;
  int selectionStart_ = 0;
  int selectionEnd_ = 0;
  QString body_;
  bool rich_ = true;
  bool dark_ = false;
  bool spellChecking_ = true;
  QStringList knownWords_;
  std::optional<QColor> lightLink_, darkLink_;
  // Our own edits skip the handling of outside changes; counted, as they nest.
  int ownEdits_ = 0;
  // A change for the next text typed at `pendingAt_`.
  std::optional<QTextCharFormat> pending_;
  int pendingAt_ = 0;
  std::optional<Range> linkRange_;
  FormatState formatState_;
  int selecting_ = 0;  // inside select(): the state waits for its end
  // Where single characters were typed, for the deferred typing rules.
  std::vector<QTextCursor> typed_;
  // The range the deferred normaliser will clean; the cursors follow edits.
  QTextCursor normaliseFrom_, normaliseTo_;
  bool normaliseQueued_ = false;
};

}  // namespace quillmere::editor
