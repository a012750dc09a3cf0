/*
 * Asks the view for the row's neighbours through the meta-object system, then restacks the row
 * beside one under the same content item.
 */
#include "views/design/TabOrder.h"

#include <QQuickItem>

namespace quillmere {
namespace {

QQuickItem* rowAt(QQuickItem* view, int index) {
  QQuickItem* row = nullptr;
  // For row 0 the previous index is -1, which gives null without a call.
  if (index >= 0) QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
  return row;
}

}  // namespace

void TabOrder::placeRow(QQuickItem* row, int index) {
  QQuickItem* content = row ? row->parentItem() : nullptr;
  QQuickItem* view = content ? content->parentItem() : nullptr;
  if (!view || !view->inherits("QQuickItemView")) return;
  if (QQuickItem* next = rowAt(view, index + 1); next && next != row && next->parentItem() == content)
    row->stackBefore(next);
  else if (QQuickItem* previous = rowAt(view, index - 1); previous && previous != row && previous->parentItem() == content)
    row->stackAfter(previous);
}

}  // namespace quillmere
