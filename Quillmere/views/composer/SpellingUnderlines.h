#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace quillmere {

// The wavy underlines of a text item's document, which Qt Quick does not
// draw: every range its layout marks as EditorHighlighter::kMisspelling
// (the editor's misspellings), in the range's underline colour, under the
// glyphs where the text item draws them. Laid over the text item, at its
// size:
//
//   TextEdit { id: edit; SpellingUnderlines { textItem: edit; anchors.fill: parent } }
//
// Draws again whenever the document is laid out anew. Main thread only.
class SpellingUnderlines : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* textItem READ textItem WRITE setTextItem NOTIFY textItemChanged)

 public:
  explicit SpellingUnderlines(QQuickItem* parent = nullptr);

  QQuickItem* textItem() const { return textItem_; }
  void setTextItem(QQuickItem* item);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void textItemChanged();

 private:
  QTextDocument* document() const;
  void followDocument();

  QPointer<QQuickItem> textItem_;
  QPointer<QTextDocument> followed_;
  QMetaObject::Connection layoutUpdates_;
};

}  // namespace quillmere
