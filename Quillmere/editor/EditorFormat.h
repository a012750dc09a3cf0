#pragma once

#include <QString>
#include <QTextCharFormat>

class QTextBlockFormat;

namespace quillmere::editor {

// What the message editor keeps of a character's format. Mail other
// clients render sees bold, italic, underline, strikethrough and links; the
// editor itself also shows a display size (Bigger and Smaller), which the
// export ignores. Everything else (families, colours, point sizes from
// pasted HTML, vertical alignment, tooltips...) is dropped.
struct RunStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  // The link target, empty when the run is no link.
  QString link;

  bool isFormatted() const { return bold || italic || underline || strikethrough || !link.isEmpty(); }
  // Sets on `format` what this style has (it clears nothing).
  void applyTo(QTextCharFormat& format) const;
  bool operator==(const RunStyle&) const = default;

  static RunStyle of(const QTextCharFormat& format);
};

// The bullet prefix of a list line: U+2022 and a space.
inline constexpr QStringView kBullet = u"\u2022 ";

// The format a run keeps: only the editor's properties of `format`. Links
// whose target is not an allowed link (see LinkTarget.h) lose their link.
QTextCharFormat cleanCharFormat(const QTextCharFormat& format);

// `format` with the link removed.
QTextCharFormat withoutLink(const QTextCharFormat& format);

// The block format every paragraph of the editor has: its line spacing and
// alignment, nothing else of `format`.
QTextBlockFormat cleanBlockFormat(const QTextBlockFormat& format);

// The line spacing of the editor's paragraphs, in points.
inline constexpr qreal kLineSpacing = 5;

}  // namespace quillmere::editor
