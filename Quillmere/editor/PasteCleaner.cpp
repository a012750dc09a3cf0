/*
 * Turns pasted HTML or plain text into lines of styled runs and writes them into a document
 * through a cursor. Plain text passes through withoutControls and is split at line feeds; HTML
 * goes to readPastedHTML, which does its own filtering. Both give a CleanText, so insertClean
 * differs between them only in which surrounding styles it keeps.
 */
#include "editor/PasteCleaner.h"

#include <QMimeData>
#include <QTextCursor>

#include <algorithm>

#include "editor/EditorFormat.h"
#include "editor/PasteHTML.h"

namespace quillmere::editor {

QString withoutControls(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out += u'\n';
      // CR LF is one break, so "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
      out += u'\n';
    } else if (c == u'\t' || c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7F && c != QChar::ObjectReplacementCharacter)) {
      out += c;
    }
  }
  return out;
}

CleanText cleanPlainText(const QString& text) {
  CleanText clean;
  const QString kept = withoutControls(text);
  // Splitting an empty text would still give one empty line.
  if (kept.isEmpty()) return clean;
  for (const QStringView line : QStringView(kept).split(u'\n')) {
    clean.lines.emplace_back();
    if (!line.isEmpty()) clean.lines.back().push_back({line.toString(), {}});
  }
  return clean;
}

CleanText cleanHTML(const QString& html) { return readPastedHTML(html); }

CleanText cleanMimeData(const QMimeData& data) {
  if (data.hasHtml()) return cleanHTML(data.html());
  if (data.hasText()) return cleanPlainText(data.text());
  return {};
}

void insertClean(QTextCursor& cursor, const CleanText& text, const QTextCharFormat& base, bool fromPlainText) {
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  QTextCharFormat plain = withoutLink(base);
  // HTML runs carry their own four styles, so unstyled HTML pasted into bold text must not turn
  // bold.
  if (!fromPlainText) {
    plain.clearProperty(QTextFormat::FontWeight);
    plain.clearProperty(QTextFormat::FontItalic);
    plain.clearProperty(QTextFormat::TextUnderlineStyle);
    plain.clearProperty(QTextFormat::FontUnderline);
    plain.clearProperty(QTextFormat::FontStrikeOut);
  }
  bool first = true;
  for (const auto& line : text.lines) {
    // Three lines add two blocks; a single line stays in the paragraph it is pasted into.
    if (!first) cursor.insertBlock(cleanBlockFormat(cursor.blockFormat()), plain);
    first = false;
    for (const auto& run : line) {
      QTextCharFormat format = plain;
      run.style.applyTo(format);
      cursor.insertText(run.text, format);
    }
  }
  cursor.endEditBlock();
}

}  // namespace quillmere::editor
