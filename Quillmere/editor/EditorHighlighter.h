#pragma once

#include <QColor>
#include <QList>
#include <QSet>
#include <QSyntaxHighlighter>

namespace quillmere::editor {

class SpellChecker;

// What the editor shows over the text but never stores in it: links in the
// link colour and underlined, misspelt words with a wavy underline in the
// spelling colour (drawn in Qt Quick by SpellingUnderlines).
// Both live in the layout's extra formats, so the export and the underline
// command see only the user's own formats. One highlighter per document (a
// second one would wipe this one's formats). Main thread only.
//
// Each paragraph keeps what its last pass found and the text it found it
// in (in the block's user data), so a pass after an edit checks again only
// the words the edit touched; the rest of its marks move with the text.
class EditorHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // `spelling` may be null (no spelling marks); it must outlive the highlighter.
  // `knownWords` as for setKnownWords, in place for the first highlighting.
  EditorHighlighter(QTextDocument* document, QColor linkColor, SpellChecker* spelling,
                    const QStringList& knownWords = {});
  // Takes its kept findings off the document's paragraphs.
  ~EditorHighlighter() override;

  // The format property that marks a misspelt word's range (a bool); its
  // wave is drawn in the range's underline colour. Not an underline style:
  // Qt Quick draws every underline style as a straight line.
  static constexpr int kMisspelling = QTextFormat::UserProperty + 1;

  QColor linkColor() const { return linkColor_; }
  void setSpellingColor(QColor color);
  // Words never marked whatever the dictionary says: every word of these
  // texts (the recipients' names, "Priya Shah"), compared without case.
  // A change highlights the document again, every word checked anew.
  void setKnownWords(const QStringList& texts);

  // A run of a paragraph's characters: a link or a misspelt word.
  struct Span {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const Span&) const = default;
  };

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QList<Span> linksInCurrentBlock() const;
  static QSet<QString> foldedWords(const QStringList& texts);

  QColor linkColor_;
  QColor spellingColor_{0xE0, 0x3E, 0x3E};
  SpellChecker* spelling_;
  QSet<QString> knownWords_;  // case-folded
  // Bumped when the known words change: findings kept from an earlier
  // generation are not reused.
  quint64 generation_ = 0;
};

// The misspelt words of `text` that start in [from, to), in order. `from`
// must be 0 or just past a white space and `to` the text's end or a white
// space: a word's fate depends only on the text between two white spaces. Words
// starting inside `links` (in order) and words in `knownWords` (case-folded)
// are left alone.
QList<EditorHighlighter::Span> findMisspellings(QStringView text, qsizetype from, qsizetype to,
                                                const QList<EditorHighlighter::Span>& links,
                                                const QSet<QString>& knownWords, SpellChecker& spelling);

}  // namespace quillmere::editor
