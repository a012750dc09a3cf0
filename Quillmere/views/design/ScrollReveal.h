#pragma once

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace quillmere {

// Brings what the keyboard reached inside scrolling views (a link of a
// message body below the fold, a settings field under the pane's edge, a
// row of a conversation under its reply bar) into sight, moving each view
// as little as it can. Each window's focus ring asks it for whatever Tab
// reaches (follow), so every scrolling view keeps the keyboard in sight.
// Main thread only.
class ScrollReveal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // Where a view scrolled to `contentY`, showing `shown` points of its
  // content, must scroll so that [top, bottom] shows with `room` around it:
  // not at all when it shows, else just far enough; the top of what is
  // taller than the view. Kept within [lowest, highest].
  static double contentY(double contentY, double shown, double top, double bottom, double room, double lowest,
                         double highest);

  // Scrolls every interactive Flickable around `item`, innermost first, so
  // that `rect` (in the item's coordinates) shows, sideways too in a view
  // wider inside than out: each outer view brings in what its inner one now
  // shows. A Flickable's bottom margin counts as covered (the reader's
  // reply bar lies over it).
  Q_INVOKABLE static void reveal(QQuickItem* item, const QRectF& rect);

  // Reveals what the keyboard just reached, anywhere in its window: the
  // caret of a field (a body taller than its view stays where it is), the
  // whole of anything else; nothing under the pointer (a click must not
  // move what it lands on).
  Q_INVOKABLE static void follow(QQuickItem* item);

  static ScrollReveal* create(QQmlEngine*, QJSEngine*) { return new ScrollReveal; }
};

}  // namespace quillmere
