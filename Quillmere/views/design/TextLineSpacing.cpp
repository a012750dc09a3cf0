#include "TextLineSpacing.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace quillmere {

void TextLineSpacing::setDocument(QQuickTextDocument* document) {
  if (document == document_) return;
  disconnect(contents_);
  document_ = document;
  if (document_ && document_->textDocument())
    contents_ = connect(document_->textDocument(), &QTextDocument::contentsChanged, this, &TextLineSpacing::apply);
  Q_EMIT documentChanged();
  useStyleSheet();
  apply();
}

void TextLineSpacing::setSpacing(qreal spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  Q_EMIT spacingChanged();
  useStyleSheet();
  apply();
}

void TextLineSpacing::useStyleSheet() {
  if (!document_ || !document_->textDocument()) return;
  document_->textDocument()->setDefaultStyleSheet(
      QStringLiteral("* { line-height: %1px; -qt-line-height-type: line-distance; }").arg(spacing_));
}

bool TextLineSpacing::isApplied(const QTextDocument& text) const {
  for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat format = block.blockFormat();
    if (format.lineHeightType() != QTextBlockFormat::LineDistanceHeight || format.lineHeight() != spacing_) return false;
  }
  return true;
}

void TextLineSpacing::apply() {
  // Setting the format changes the contents once more.
  if (applying_ || !document_ || !document_->textDocument()) return;
  QTextDocument* text = document_->textDocument();
  // Rich text read through the style sheet has its spacing already; setting
  // it again would lay the whole document out a second time.
  if (isApplied(*text)) return;
  applying_ = true;
  bool undo = text->isUndoRedoEnabled();
  text->setUndoRedoEnabled(false);
  QTextCursor cursor(text);
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setLineHeight(spacing_, QTextBlockFormat::LineDistanceHeight);
  cursor.mergeBlockFormat(format);
  text->setUndoRedoEnabled(undo);
  applying_ = false;
}

}  // namespace quillmere
