/*
 * Turns a document into mail HTML in three steps. The blocks and fragments are first flattened
 * into pieces of one style, with block ends as pieces of their own; those breaks then take the
 * style around them where both sides agree; finally neighbouring pieces of equal style are joined
 * into runs, and each run is escaped and wrapped in its tags. Whether any run was formatted
 * decides at the end if there is HTML at all.
 */
#include "editor/HTMLExport.h"

#include <QTextBlock>
#include <QTextDocument>

#include <vector>

#include "editor/EditorFormat.h"

namespace quillmere::editor {

namespace {

struct Piece {
  QString text;
  RunStyle style;
  bool lineBreak = false;
};

// The document as pieces of one style each, a block end as a line-break
// piece whose style the pieces around it decide below.
std::vector<Piece> piecesOf(const QTextDocument& document) {
  std::vector<Piece> pieces;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // One break before each block but the first, so an empty paragraph shows as two breaks in a
    // row.
    if (block != document.begin()) pieces.push_back({QStringLiteral("\n"), {}, true});
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QString text = fragment.text();
      // Shift+Return's line separator is a line feed of the message.
      text.replace(QChar::LineSeparator, u'\n');
      const RunStyle style = RunStyle::of(fragment.charFormat());
      if (!pieces.empty() && !pieces.back().lineBreak && pieces.back().style == style)
        pieces.back().text += text;
      else
        pieces.push_back({std::move(text), style, false});
    }
  }
  return pieces;
}

// The ampersand goes first, or the "&" of a fresh "&lt;" would be escaped again; the line feed
// goes last, or the brackets of "<br>" would be.
QString escaped(const QString& text) {
  QString out = text;
  out.replace(u'&', QStringLiteral("&amp;"));
  out.replace(u'<', QStringLiteral("&lt;"));
  out.replace(u'>', QStringLiteral("&gt;"));
  out.replace(u'\n', QStringLiteral("<br>"));
  return out;
}

// Each step wraps the result of the one before, so the first tag applied ends up innermost: bold
// and italic give "<i><b>both</b></i>".
QString wrapped(const Piece& piece) {
  QString text = escaped(piece.text);
  const RunStyle& style = piece.style;
  if (style.bold) text = QStringLiteral("<b>") + text + QStringLiteral("</b>");
  if (style.italic) text = QStringLiteral("<i>") + text + QStringLiteral("</i>");
  if (style.underline && style.link.isEmpty()) text = QStringLiteral("<u>") + text + QStringLiteral("</u>");
  if (style.strikethrough) text = QStringLiteral("<s>") + text + QStringLiteral("</s>");
  if (!style.link.isEmpty()) {
    QString target = style.link;
    target.replace(u'&', QStringLiteral("&amp;"));
    // A bare quote would end the href attribute early.
    target.replace(u'"', QStringLiteral("%22"));
    text = QStringLiteral("<a href=\"") + target + QStringLiteral("\">") + text + QStringLiteral("</a>");
  }
  return text;
}

}  // namespace

QString exportHTML(const QTextDocument& document) {
  if (document.isEmpty()) return {};
  std::vector<Piece> pieces = piecesOf(document);

  // A line break inside a run of one style belongs to it ("<b>a<br>b</b>");
  // between two styles, or next to plain text, it stands alone.
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].lineBreak) continue;
    // Both searches skip neighbouring breaks, so in "a", break, break, "b" each break finds "a"
    // and "b". This works because a break keeps its flag after taking a style. A break with no
    // text before or after it stays plain.
    size_t before = i, after = i;
    while (before > 0 && pieces[before].lineBreak) --before;
    while (after < pieces.size() && pieces[after].lineBreak) ++after;
    if (before < i && !pieces[before].lineBreak && after < pieces.size() && pieces[before].style == pieces[after].style)
      pieces[i].style = pieces[before].style;
  }

  QString body;
  bool formatted = false;
  // Points into `pieces`, which must not grow or shrink while the runs are built.
  const Piece* open = nullptr;
  QString runText;
  auto flush = [&] {
    if (!open) return;
    Piece run{runText, open->style, false};
    body += wrapped(run);
    formatted = formatted || open->style.isFormatted();
    runText.clear();
    open = nullptr;
  };
  for (const Piece& piece : pieces) {
    if (open && !(open->style == piece.style)) flush();
    if (!open) open = &piece;
    runText += piece.text;
  }
  // The last run meets no change of style to end it, and `formatted` is complete only after this
  // call.
  flush();
  if (!formatted) return {};
  return QStringLiteral("<div style=\"") + QString::fromUtf16(kMailStyle) + QStringLiteral("\">") + body +
         QStringLiteral("</div>");
}

}  // namespace quillmere::editor
