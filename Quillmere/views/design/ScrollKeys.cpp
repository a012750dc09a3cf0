/*
 * Turns a key into a new position for a Flickable. scroll finds the Flickable and reads its
 * geometry through properties, contentY does the arithmetic on plain numbers, and an empty result
 * makes scroll return false with nothing moved.
 */
#include "views/design/ScrollKeys.h"

#include <QQuickItem>

#include <algorithm>

namespace quillmere {

std::optional<double> ScrollKeys::contentY(int key, int modifiers, double contentY, double shown, double lowest,
                                           double highest) {
  if (modifiers & ~Qt::KeypadModifier) return std::nullopt;
  // A view showing 60 points still pages by 40, not 20.
  const double page = std::max(kLine, shown - kLine);
  double next = contentY;
  switch (key) {
    case Qt::Key_Up: next -= kLine; break;
    case Qt::Key_Down: next += kLine; break;
    case Qt::Key_PageUp: next -= page; break;
    case Qt::Key_PageDown: next += page; break;
    case Qt::Key_Home: next = lowest; break;
    case Qt::Key_End: next = highest; break;
    default: return std::nullopt;
  }
  // Content shorter than the view puts highest below lowest; std::clamp needs ordered bounds, so
  // the view then rests at lowest.
  return std::clamp(next, lowest, std::max(lowest, highest));
}

bool ScrollKeys::scroll(QQuickItem* view, int key, int modifiers) {
  if (view && !view->inherits("QQuickFlickable")) view = view->property("contentItem").value<QQuickItem*>();
  if (!view || !view->inherits("QQuickFlickable")) return false;
  const double originY = view->property("originY").toDouble();
  const double lowest = originY - view->property("topMargin").toDouble();
  const double highest = originY + view->property("contentHeight").toDouble() +
                         view->property("bottomMargin").toDouble() - view->height();
  const double now = view->property("contentY").toDouble();
  const auto next = contentY(key, modifiers, now, view->height(), lowest, highest);
  if (!next) return false;
  if (*next != now) view->setProperty("contentY", *next);
  return true;
}

}  // namespace quillmere
