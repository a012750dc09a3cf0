/*
 * Turns ranges of a document into links by merging character formats over them. Each setter stores
 * its value, emits the shared signal and runs apply, as does each change of the contents, so the
 * properties may be set in any order.
 */
#include "TextLinks.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace quillmere {

void TextLinks::setDocument(QQuickTextDocument* document) {
  if (document == document_) return;
  disconnect(contents_);
  document_ = document;
  if (document_ && document_->textDocument())
    contents_ = connect(document_->textDocument(), &QTextDocument::contentsChanged, this, &TextLinks::apply);
  Q_EMIT changed();
  apply();
}

void TextLinks::setLinks(const QVariantList& links) {
  if (links == links_) return;
  links_ = links;
  Q_EMIT changed();
  apply();
}

void TextLinks::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  Q_EMIT changed();
  apply();
}

void TextLinks::apply() {
  // Setting the formats changes the contents once more.
  if (applying_ || !document_ || !document_->textDocument() || links_.isEmpty()) return;
  applying_ = true;
  QTextDocument* text = document_->textDocument();
  // characterCount includes the final paragraph separator: "abc" counts 4, so a link may end at 3
  // at most.
  const int length = text->characterCount() - 1;
  const bool undo = text->isUndoRedoEnabled();
  text->setUndoRedoEnabled(false);
  QTextCursor cursor(text);
  for (const auto& value : links_) {
    const QVariantMap link = value.toMap();
    const int start = link.value(QStringLiteral("start")).toInt();
    const int end = link.value(QStringLiteral("end")).toInt();
    // A missing "end" reads as 0 and is skipped here too.
    if (start < 0 || end <= start || end > length) continue;  // not this text's
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(link.value(QStringLiteral("url")).toString());
    // Without a valid colour the merge leaves the text's own foreground in place.
    if (color_.isValid()) format.setForeground(color_);
    cursor.mergeCharFormat(format);
  }
  text->setUndoRedoEnabled(undo);
  applying_ = false;
}

}  // namespace quillmere
