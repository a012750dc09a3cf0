#include "TextLineSpacing.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quillmere {

void TextLineSpacing::setDocument(QQuickTextDocument* document) {
  if (document == document_) return;
  disconnect(contents_);
  document_ = document;
  // The document tells of a change before laying it out, and lays out once
  // more whatever this changes meanwhile: formatted here, new text is laid
  // out once instead of twice.
  if (document_ && document_->textDocument())
    contents_ = connect(document_->textDocument(), &QTextDocument::contentsChange, this,
                        [this](int from, int, int added) { apply(from, from + added); });
  Q_EMIT documentChanged();
  useStyleSheet();
  applyAll();
}

void TextLineSpacing::setSpacing(qreal spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  Q_EMIT spacingChanged();
  useStyleSheet();
  applyAll();
}

void TextLineSpacing::useStyleSheet() {
  if (!document_ || !document_->textDocument()) return;
  document_->textDocument()->setDefaultStyleSheet(
      QStringLiteral("* { line-height: %1px; -qt-line-height-type: line-distance; }").arg(spacing_));
}

void TextLineSpacing::applyAll() {
  if (document_ && document_->textDocument()) apply(0, document_->textDocument()->characterCount());
}

void TextLineSpacing::apply(int from, int to) {
  // Setting the format changes the contents once more.
  if (applying_ || !document_ || !document_->textDocument()) return;
  QTextDocument* text = document_->textDocument();
  QTextBlock first = text->findBlock(from);
  if (!first.isValid()) first = text->begin();
  // Rich text read through the style sheet has its spacing already; setting
  // it again would lay it out a second time.
  QTextBlock unspaced;
  for (QTextBlock block = first; block.isValid() && block.position() <= to && !unspaced.isValid();
       block = block.next()) {
    const QTextBlockFormat format = block.blockFormat();
    if (format.lineHeightType() != QTextBlockFormat::LineDistanceHeight || format.lineHeight() != spacing_)
      unspaced = block;
  }
  if (!unspaced.isValid()) return;
  applying_ = true;
  const bool undo = text->isUndoRedoEnabled();
  text->setUndoRedoEnabled(false);
  QTextCursor cursor(text);
  cursor.setPosition(unspaced.position());
  cursor.setPosition(std::clamp(to, unspaced.position(), text->characterCount() - 1), QTextCursor::KeepAnchor);
  QTextBlockFormat format;
  format.setLineHeight(spacing_, QTextBlockFormat::LineDistanceHeight);
  cursor.mergeBlockFormat(format);
  text->setUndoRedoEnabled(undo);
  applying_ = false;
}

}  // namespace quillmere
