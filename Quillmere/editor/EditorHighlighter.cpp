#include "editor/EditorHighlighter.h"

#include <QRegularExpression>
#include <QTextBlock>

#include "editor/SpellChecker.h"

namespace quillmere::editor {

// The known words go in before the first (delayed) highlighting: highlighting
// an empty document again at once would report a change of its contents
// before its text is set.
EditorHighlighter::EditorHighlighter(QTextDocument* document, QColor linkColor, SpellChecker* spelling,
                                     const QStringList& knownWords)
    : QSyntaxHighlighter(document), linkColor_(linkColor), spelling_(spelling), knownWords_(foldedWords(knownWords)) {}

void EditorHighlighter::setSpellingColor(QColor color) {
  spellingColor_ = color;
  rehighlight();
}

QSet<QString> EditorHighlighter::foldedWords(const QStringList& texts) {
  static const QRegularExpression between(QStringLiteral("[^\\p{L}\\p{M}\\p{N}'\u2019]+"));
  QSet<QString> folded;
  for (const QString& text : texts)
    for (const QString& word : text.split(between, Qt::SkipEmptyParts)) folded.insert(word.toCaseFolded());
  return folded;
}

void EditorHighlighter::setKnownWords(const QStringList& texts) {
  QSet<QString> folded = foldedWords(texts);
  if (folded == knownWords_) return;
  knownWords_ = std::move(folded);
  rehighlight();
}

void EditorHighlighter::highlightBlock(const QString& text) {
  const QTextBlock block = currentBlock();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!fragment.isValid() || !fragment.charFormat().isAnchor()) continue;
    QTextCharFormat link;
    link.setForeground(linkColor_);
    link.setFontUnderline(true);
    setFormat(fragment.position() - block.position(), fragment.length(), link);
  }
  if (spelling_ && spelling_->hasDictionary()) markMisspellings(text);
}

// Words are runs of letters with inner apostrophes; words with digits,
// words inside links and single letters are left alone.
void EditorHighlighter::markMisspellings(const QString& text) {
  const qsizetype length = text.size();
  qsizetype i = 0;
  while (i < length) {
    if (!text[i].isLetterOrNumber()) {
      ++i;
      continue;
    }
    const qsizetype start = i;
    bool digits = false;
    while (i < length) {
      const QChar c = text[i];
      if (c.isLetterOrNumber() || c.isMark()) {
        digits = digits || c.isDigit();
        ++i;
      } else if ((c == u'\'' || c == u'\u2019') && i + 1 < length && text[i + 1].isLetter() && i > start) {
        ++i;
      } else {
        break;
      }
    }
    const qsizetype end = i;
    // An address or a path is no word: skip the rest of it.
    if (end < length && (text[end] == u'@' || text[end] == u'/' || (text[end] == u'.' && end + 1 < length && text[end + 1].isLetterOrNumber()))) {
      while (i < length && !text[i].isSpace()) ++i;
      continue;
    }
    if (digits || end - start < 2 || format(start).isAnchor() || format(start).fontUnderline()) continue;
    const QStringView word = QStringView(text).sliced(start, end - start);
    if (!knownWords_.isEmpty() && knownWords_.contains(word.toString().toCaseFolded())) continue;
    const bool correct = word.contains(u'\u2019') ? spelling_->isCorrect(word.toString().replace(u'\u2019', u'\''))
                                                  : spelling_->isCorrect(word);
    if (correct) continue;
    // Qt Quick draws only a plain underline, in the text's colour, so the
    // word takes the spelling colour to get a red underline: a wash behind
    // it would read as a highlight.
    QTextCharFormat mark = format(start);
    mark.setForeground(spellingColor_);
    mark.setFontUnderline(true);
    setFormat(start, end - start, mark);
  }
}

}  // namespace quillmere::editor
