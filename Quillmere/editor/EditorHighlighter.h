#pragma once

#include <QColor>
#include <QSet>
#include <QSyntaxHighlighter>

namespace quillmere::editor {

class SpellChecker;

// What the editor shows over the text but never stores in it: links in the
// link colour and underlined, misspelt words underlined in the spelling colour.
// Both live in the layout's extra formats, so the export and the underline
// command see only the user's own formats. One highlighter per document (a
// second one would wipe this one's formats). Main thread only.
class EditorHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // `spelling` may be null (no spelling marks); it must outlive the highlighter.
  // `knownWords` as for setKnownWords, in place for the first highlighting.
  EditorHighlighter(QTextDocument* document, QColor linkColor, SpellChecker* spelling,
                    const QStringList& knownWords = {});

  QColor linkColor() const { return linkColor_; }
  void setSpellingColor(QColor color);
  // Words never marked whatever the dictionary says: every word of these
  // texts (the recipients' names, "Priya Shah"), compared without case.
  // A change highlights the document again.
  void setKnownWords(const QStringList& texts);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  void markMisspellings(const QString& text);
  static QSet<QString> foldedWords(const QStringList& texts);

  QColor linkColor_;
  QColor spellingColor_{0xE0, 0x3E, 0x3E};
  SpellChecker* spelling_;
  QSet<QString> knownWords_;  // case-folded
};

}  // namespace quillmere::editor
