/*
 * Scrolls the nearest interactive Flickable around an item just far enough to show a rectangle of
 * that item. reveal finds the view and reads its geometry through properties, contentY works out
 * the new position from plain numbers, and the view is written to only if that position differs.
 */
#include "views/reader/ScrollReveal.h"

#include <QQuickItem>

#include <algorithm>

namespace quillmere {
namespace {

// Space kept between what is revealed and the view's edge.
constexpr double kRoom = 24;

}  // namespace

double ScrollReveal::contentY(double contentY, double shown, double top, double bottom, double room, double lowest,
                              double highest) {
  double next = contentY;
  if (top - room < contentY || bottom - top + 2 * room > shown) {
    next = top - room;
  } else if (bottom + room > contentY + shown) {
    next = bottom + room - shown;
  }
  // Content shorter than the view makes highest smaller than lowest; std::clamp needs ordered
  // bounds, so the view then stays at lowest.
  return std::clamp(next, lowest, std::max(lowest, highest));
}

void ScrollReveal::reveal(QQuickItem* item, const QRectF& rect) {
  for (QQuickItem* view = item ? item->parentItem() : nullptr; view; view = view->parentItem()) {
    if (!view->inherits("QQuickFlickable") || !view->property("interactive").toBool()) continue;
    auto* content = view->property("contentItem").value<QQuickItem*>();
    if (!content) return;
    const QRectF inContent = item->mapRectToItem(content, rect);
    const double originY = view->property("originY").toDouble();
    // The bottom margin counts as covered space: it shortens what shows and lengthens how far the
    // view may scroll.
    const double bottomMargin = view->property("bottomMargin").toDouble();
    const double lowest = originY - view->property("topMargin").toDouble();
    const double highest = originY + view->property("contentHeight").toDouble() + bottomMargin - view->height();
    const double now = view->property("contentY").toDouble();
    const double next = contentY(now, view->height() - bottomMargin, inContent.top(), inContent.bottom(), kRoom,
                                 lowest, highest);
    if (next != now) view->setProperty("contentY", next);
    return;
  }
}

}  // namespace quillmere
