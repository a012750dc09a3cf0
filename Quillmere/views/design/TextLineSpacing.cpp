#include "TextLineSpacing.h"

#include <QFontMetricsF>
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

void TextLineSpacing::setHangingBullets(bool hanging) {
  if (hanging == hangingBullets_) return;
  hangingBullets_ = hanging;
  Q_EMIT hangingBulletsChanged();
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
  if (hangingBullets_) {
    applyByBlock(first, to);
    return;
  }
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

namespace {

// The bullet and its space at the start of `line`, or an empty text.
QString bulletOf(const QString& line) {
  static const QString kBullets = QStringLiteral("\u2022-*\u2013");
  if (line.size() < 2 || !kBullets.contains(line.at(0)) || line.at(1) != u' ') return {};
  return line.left(2);
}

}  // namespace

void TextLineSpacing::applyByBlock(QTextBlock first, int to) {
  QTextDocument* text = document_->textDocument();
  applying_ = true;
  const bool undo = text->isUndoRedoEnabled();
  text->setUndoRedoEnabled(false);
  const QFontMetricsF metrics(text->defaultFont());
  for (QTextBlock block = first; block.isValid() && block.position() <= to; block = block.next()) {
    const QString bullet = bulletOf(block.text());
    const qreal hang = bullet.isEmpty() ? 0 : metrics.horizontalAdvance(bullet);
    const QTextBlockFormat now = block.blockFormat();
    if (now.lineHeightType() == QTextBlockFormat::LineDistanceHeight && now.lineHeight() == spacing_ &&
        now.leftMargin() == hang && now.textIndent() == -hang)
      continue;
    QTextBlockFormat format;
    format.setLineHeight(spacing_, QTextBlockFormat::LineDistanceHeight);
    format.setLeftMargin(hang);
    format.setTextIndent(-hang);
    QTextCursor(block).mergeBlockFormat(format);
  }
  text->setUndoRedoEnabled(undo);
  applying_ = false;
}

}  // namespace quillmere
