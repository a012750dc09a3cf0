#include "views/composer/SpellingUnderlines.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "editor/EditorHighlighter.h"

namespace quillmere {

namespace {

// A wave along [x1, x2] centred on `y`: 2 points up and down per 4 points.
void drawWave(QPainter* painter, qreal x1, qreal x2, qreal y) {
  constexpr qreal kHalfPeriod = 2;
  constexpr qreal kAmplitude = 1;
  QPainterPath wave(QPointF(x1, y));
  bool up = true;
  for (qreal x = x1; x < x2; x += kHalfPeriod) {
    const qreal next = std::min(x + kHalfPeriod, x2);
    // A quadratic curve reaches half-way to its control point.
    wave.quadTo((x + next) / 2, y + (up ? -2 : 2) * kAmplitude, next, y);
    up = !up;
  }
  painter->drawPath(wave);
}

}  // namespace

SpellingUnderlines::SpellingUnderlines(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // The text item lays its document out when it changes size; the lines move.
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SpellingUnderlines::setTextItem(QQuickItem* item) {
  if (item == textItem_) return;
  textItem_ = item;
  // A text item keeps its document for life; a switch between rich and
  // plain text lays the same document out again.
  followDocument();
  Q_EMIT textItemChanged();
  update();
}

QTextDocument* SpellingUnderlines::document() const {
  if (!textItem_) return nullptr;
  auto* quick = textItem_->property("textDocument").value<QQuickTextDocument*>();
  return quick ? quick->textDocument() : nullptr;
}

void SpellingUnderlines::followDocument() {
  QTextDocument* text = document();
  if (text == followed_) return;
  disconnect(layoutUpdates_);
  followed_ = text;
  // The highlighter's marks reach the layout before it is laid out again.
  if (followed_ && followed_->documentLayout())
    layoutUpdates_ = connect(followed_->documentLayout(), &QAbstractTextDocumentLayout::update, this,
                             [this] { update(); });
}

void SpellingUnderlines::paint(QPainter* painter) {
  followDocument();
  QTextDocument* text = document();
  if (!text || !textItem_ || text->isEmpty()) return;
  // Where the text item draws the document: its cursor at the first position
  // against the layout's own (padding and alignment lie between them).
  const QTextBlock first = text->begin();
  const QTextLayout* firstLayout = first.layout();
  if (!firstLayout || firstLayout->lineCount() == 0) return;
  QRectF cursor;
  if (!QMetaObject::invokeMethod(textItem_, "positionToRectangle", Q_RETURN_ARG(QRectF, cursor), Q_ARG(int, 0)))
    return;
  const QTextLine firstLine = firstLayout->lineAt(0);
  const QPointF origin = cursor.topLeft() - (firstLayout->position() + QPointF(firstLine.cursorToX(0), firstLine.y()));
  const QPointF offset = mapFromItem(textItem_, origin);

  const QRectF shown(0, 0, width(), height());
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    if (!layout || !block.isVisible()) continue;
    const QPointF at = offset + layout->position();
    for (const QTextLayout::FormatRange& range : layout->formats()) {
      if (!range.format.boolProperty(editor::EditorHighlighter::kMisspelling)) continue;
      painter->setPen(QPen(range.format.underlineColor(), 1));
      const int end = range.start + range.length;
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const int from = std::max(range.start, line.textStart());
        const int to = std::min(end, line.textStart() + line.textLength());
        if (from >= to) continue;
        const qreal x1 = line.cursorToX(from), x2 = line.cursorToX(to);
        // Below the baseline, within the line's descent.
        const qreal y = line.y() + line.ascent() + std::min(line.descent() * 0.6, 3.0);
        const QRectF box(at.x() + std::min(x1, x2), at.y() + y - 2, std::abs(x2 - x1), 4);
        if (!box.intersects(shown)) continue;
        drawWave(painter, box.left(), box.right(), at.y() + y);
      }
    }
  }
}

}  // namespace quillmere
