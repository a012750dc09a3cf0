/*
 * Moves the scrolling views around an item until the item shows. follow picks the rectangle,
 * reveal climbs the parents and maps it into each view's content, scroll reads that view's
 * geometry, and contentY works out one axis at a time. An inner view has to move before the outer
 * one is worked out, because its scrolling changes where the item lies.
 */
#include "views/design/ScrollReveal.h"

#include <QQuickItem>

#include <algorithm>

namespace quillmere {
namespace {

// Space kept between what is revealed and the view's edge.
constexpr double kRoom = 24;

// A Flickable that is not interactive is climbed past and keeps its position.
bool isScrollingView(const QQuickItem* item) {
  return item->inherits("QQuickFlickable") && item->property("interactive").toBool();
}

// Scrolls `view` so that `wanted` (in its content's coordinates) shows:
// down and up, and sideways in a view whose content is wider than it (a
// row of chips).
void scroll(QQuickItem* view, const QRectF& wanted, double bottomMargin) {
  const double contentWidth = view->property("contentWidth").toDouble();
  if (contentWidth > view->width()) {
    const double originX = view->property("originX").toDouble();
    const double lowest = originX - view->property("leftMargin").toDouble();
    const double highest = originX + contentWidth + view->property("rightMargin").toDouble() - view->width();
    const double now = view->property("contentX").toDouble();
    const double next =
        ScrollReveal::contentY(now, view->width(), wanted.left(), wanted.right(), kRoom, lowest, highest);
    if (next != now) view->setProperty("contentX", next);
  }
  const double originY = view->property("originY").toDouble();
  const double lowest = originY - view->property("topMargin").toDouble();
  const double highest = originY + view->property("contentHeight").toDouble() + bottomMargin - view->height();
  const double now = view->property("contentY").toDouble();
  // The bottom margin is taken off what shows but added to highest, so the last of the content can
  // still be scrolled clear of it.
  const double next = ScrollReveal::contentY(now, view->height() - bottomMargin, wanted.top(), wanted.bottom(), kRoom,
                                             lowest, highest);
  if (next != now) view->setProperty("contentY", next);
}

}  // namespace

double ScrollReveal::contentY(double contentY, double shown, double top, double bottom, double room, double lowest,
                              double highest) {
  double next = contentY;
  // Room counts towards the height: a range of 360 with 24 on either side needs 408, so a view
  // showing 400 goes to its top.
  if (top - room < contentY || bottom - top + 2 * room > shown) {
    next = top - room;
  } else if (bottom + room > contentY + shown) {
    next = bottom + room - shown;
  }
  return std::clamp(next, lowest, std::max(lowest, highest));
}

void ScrollReveal::reveal(QQuickItem* item, const QRectF& rect) {
  QQuickItem* from = item;
  QRectF wanted = rect;
  for (QQuickItem* view = item ? item->parentItem() : nullptr; view; view = view->parentItem()) {
    if (!isScrollingView(view)) continue;
    auto* content = view->property("contentItem").value<QQuickItem*>();
    if (!content) return;
    const double bottomMargin = view->property("bottomMargin").toDouble();
    scroll(view, from->mapRectToItem(content, wanted), bottomMargin);
    // Views further out need only bring in what this one now shows of it.
    const QRectF shown(0, 0, view->width(), std::max(0.0, view->height() - bottomMargin));
    // Mapped after the scroll, so this is where the rectangle now stands in the view, cut to what
    // is uncovered; a null result leaves outer views nothing to bring in.
    wanted = from->mapRectToItem(view, wanted).intersected(shown);
    if (wanted.isNull()) return;
    from = view;
  }
}

void ScrollReveal::follow(QQuickItem* item) {
  if (!item || item->property("hovered").toBool()) return;
  const QVariant readOnly = item->property("readOnly");
  const QVariant caret = item->property("cursorRectangle");
  // An item without a readOnly property gives an invalid variant, which toBool alone would take
  // for an editable field.
  if (readOnly.isValid() && !readOnly.toBool() && caret.isValid()) {
    reveal(item, caret.toRectF());
    return;
  }
  reveal(item, QRectF(0, 0, item->width(), item->height()));
}

}  // namespace quillmere
