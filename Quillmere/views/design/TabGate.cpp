#include "views/design/TabGate.h"

namespace quillmere {

TabGate::Step TabGate::step(Edge edge, Qt::FocusReason reason) {
  const bool head = edge == Edge::Head;
  switch (reason) {
    case Qt::TabFocusReason:
      return head ? Step::enterAtFirst : Step::passForward;
    case Qt::BacktabFocusReason:
      return head ? Step::passBackward : Step::enterAtLast;
    default:
      // Given the keyboard by a click or by code: nothing came through.
      return Step::stay;
  }
}

TabGate::TabGate(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents, false);
  setActiveFocusOnTab(false);
}

void TabGate::setEdge(Edge edge) {
  if (edge_ == edge) return;
  edge_ = edge;
  Q_EMIT edgeChanged();
}

void TabGate::focusInEvent(QFocusEvent* event) {
  QQuickItem::focusInEvent(event);
  const Step next = step(edge_, event->reason());
  if (next == Step::stay) return;
  // After the focus change that brought the keyboard here has ended: moving
  // it again from inside that change would leave the window's focus half
  // updated. Only if nothing moved it meanwhile.
  QMetaObject::invokeMethod(this, [this, next] {
    if (!hasActiveFocus()) return;
    switch (next) {
      case Step::enterAtFirst:
      case Step::enterAtLast:
        Q_EMIT entered(next == Step::enterAtLast);
        break;
      case Step::passForward:
      case Step::passBackward: {
        const bool forward = next == Step::passForward;
        QQuickItem* after = nextItemInFocusChain(forward);
        if (after && after != this) after->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        break;
      }
      case Step::stay:
        break;
    }
  }, Qt::QueuedConnection);
}

}  // namespace quillmere
