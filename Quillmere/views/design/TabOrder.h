#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace quillmere {

// Keeps Tab going through a list view's rows in their order. Tab walks an
// item's children in the order they stand among its parent's, and a list
// view adds each row it makes after those it has: a row made as the view
// scrolls back up would come after the rows below it, and Shift+Tab from
// them would leave the list past the rows above. Main thread only.
class TabOrder : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // Places `row`, the list view's row of `index`, just before the row of
  // index + 1 among its siblings, or else just after that of index - 1;
  // as it stands when the view has neither made.
  Q_INVOKABLE static void placeRow(QQuickItem* row, int index);

  static TabOrder* create(QQmlEngine*, QJSEngine*) { return new TabOrder; }
};

}  // namespace quillmere
