/*
 * Reduces Qt text formats to the few properties the editor keeps. RunStyle::of() reads them and
 * applyTo() sets them; the two clean functions start from an empty format and copy in what is
 * wanted, so a property they do not name cannot survive.
 */
#include "editor/EditorFormat.h"

#include <QFont>
#include <QTextBlockFormat>

#include "editor/LinkTarget.h"

namespace quillmere::editor {

RunStyle RunStyle::of(const QTextCharFormat& format) {
  RunStyle style;
  // Weights above Medium (500) count as bold, so a 600 comes out of cleanCharFormat() as Bold,
  // 700.
  style.bold = format.fontWeight() > QFont::Medium;
  style.italic = format.fontItalic();
  style.underline = format.fontUnderline();
  style.strikethrough = format.fontStrikeOut();
  if (format.isAnchor()) style.link = format.anchorHref();
  return style;
}

void RunStyle::applyTo(QTextCharFormat& format) const {
  if (bold) format.setFontWeight(QFont::Bold);
  if (italic) format.setFontItalic(true);
  if (underline) format.setFontUnderline(true);
  if (strikethrough) format.setFontStrikeOut(true);
  if (!link.isEmpty()) {
    format.setAnchor(true);
    format.setAnchorHref(link);
  }
}

QTextCharFormat cleanCharFormat(const QTextCharFormat& format) {
  QTextCharFormat clean;
  const RunStyle style = RunStyle::of(format);
  if (style.bold) clean.setFontWeight(QFont::Bold);
  if (style.italic) clean.setFontItalic(true);
  if (style.underline) clean.setFontUnderline(true);
  if (style.strikethrough) clean.setFontStrikeOut(true);
  if (!style.link.isEmpty() && isAllowedLink(style.link)) {
    clean.setAnchor(true);
    clean.setAnchorHref(style.link);
  }
  // The display size is no part of RunStyle, so it is carried over separately; otherwise cleaning
  // would undo bigger() and smaller().
  if (format.hasProperty(QTextFormat::FontPixelSize))
    clean.setProperty(QTextFormat::FontPixelSize, format.property(QTextFormat::FontPixelSize));
  return clean;
}

QTextCharFormat withoutLink(const QTextCharFormat& format) {
  QTextCharFormat result = format;
  result.clearProperty(QTextFormat::IsAnchor);
  result.clearProperty(QTextFormat::AnchorHref);
  result.clearProperty(QTextFormat::AnchorName);
  return result;
}

QTextBlockFormat cleanBlockFormat(const QTextBlockFormat& format) {
  QTextBlockFormat clean;
  clean.setLineHeight(kLineSpacing, QTextBlockFormat::LineDistanceHeight);
  // Copied only when set, as alignment() reports left even for a format that names none.
  if (format.hasProperty(QTextFormat::BlockAlignment)) clean.setAlignment(format.alignment());
  return clean;
}

}  // namespace quillmere::editor
