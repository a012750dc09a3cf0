#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace quillmere {

// The keys that scroll a view the keyboard reads rather than works in (a
// settings pane of text, a page of cards): the Up and Down arrows by a
// line, Page Up and Page Down by what shows less a line, Home and End to
// either end. Main thread only.
class ScrollKeys : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // Points the arrows move, and what a page keeps of the one before.
  static constexpr double kLine = 40;

  // Where a view scrolled to `contentY`, showing `shown` points of content
  // that scrolls within [lowest, highest], goes for `key` (a Qt key, with
  // no modifier but the keypad's); nullopt for a key that does not scroll.
  static std::optional<double> contentY(int key, int modifiers, double contentY, double shown, double lowest,
                                        double highest);

  // Scrolls `view` (a Flickable, or the one a ScrollView holds) for the
  // key; true when the key is one that scrolls, even at an end, so that it
  // goes no further.
  Q_INVOKABLE static bool scroll(QQuickItem* view, int key, int modifiers);

  static ScrollKeys* create(QQmlEngine*, QJSEngine*) { return new ScrollKeys; }
};

}  // namespace quillmere
