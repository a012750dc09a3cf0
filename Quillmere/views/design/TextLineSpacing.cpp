#include "TextLineSpacing.h"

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
  apply();
}

void TextLineSpacing::setSpacing(qreal spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  Q_EMIT spacingChanged();
  apply();
}

void TextLineSpacing::apply() {
  // Setting the format changes the contents once more.
  if (applying_ || !document_ || !document_->textDocument()) return;
  applying_ = true;
  QTextDocument* text = document_->textDocument();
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
