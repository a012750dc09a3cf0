#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// A one-line text item that ends its text in an ellipsis shapes the whole
// text, finds what fits and shapes that again, and shaping is most of what
// a row of text costs: a conversation's snippet is 140 characters, of
// which a row shows half. ElidedLine.right cuts the text before the item
// gets it, by the characters' own advances, so that the item shapes only
// the line it shows; the item keeps its own elision for what this leaves
// whole. Main thread only.
class ElidedLine : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // `text` as a one-line item of `width` in `font` shows it: whole when
  // its characters' advances fit, else the longest start that fits with
  // an ellipsis after it, without the spaces it may end in. Kerning and
  // ligatures only narrow such a line, so the cut one fits as the item
  // lays it out. The text is left whole for the item when a character
  // before the cut is one whose shaping changes widths (marks, controls,
  // joining and complex scripts, anything past Cyrillic), or when not even
  // the ellipsis fits.
  Q_INVOKABLE static QString right(const QString& text, const QFont& font, qreal width);

  static ElidedLine* create(QQmlEngine*, QJSEngine*) { return new ElidedLine; }
};

}  // namespace quillmere
