#include "views/reader/WheelScroll.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>

namespace quillmere {
namespace {

// The height of a line a wheel's click moves by: Qt Quick's own, so the
// conversation moves as the other lists do.
constexpr double kLineHeight = 24;

}  // namespace

double WheelScroll::distance(const QWheelEvent& wheel) {
  if (!wheel.pixelDelta().isNull()) return -wheel.pixelDelta().y();
  const double lines = QGuiApplication::styleHints()->wheelScrollLines();
  return -wheel.angleDelta().y() / 120.0 * lines * kLineHeight;
}

bool WheelScroll::scroll(QQuickItem* from, const QWheelEvent& wheel) {
  const double down = distance(wheel);
  for (QQuickItem* target = from; target && down != 0; target = target->parentItem()) {
    if (!target->inherits("QQuickFlickable") || !target->property("interactive").toBool()) continue;
    const double top = target->property("originY").toDouble() - target->property("topMargin").toDouble();
    const double bottom = std::max(top, target->property("originY").toDouble() +
                                            target->property("contentHeight").toDouble() +
                                            target->property("bottomMargin").toDouble() - target->height());
    const double now = target->property("contentY").toDouble();
    const double next = std::clamp(now + down, top, bottom);
    if (next == now) continue;  // at its end that way: the one around it may move
    target->setProperty("contentY", next);
    return true;
  }
  return false;
}

void WheelScroll::setTarget(QQuickItem* target) {
  if (target_ == target) return;
  if (target_) target_->removeEventFilter(this);
  target_ = target;
  if (target_) target_->installEventFilter(this);
  Q_EMIT targetChanged();
}

bool WheelScroll::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel || watched != target_) return QObject::eventFilter(watched, event);
  auto* wheel = static_cast<QWheelEvent*>(event);
  // Sideways or at its end: the view itself, or the one around it, decides.
  if (wheel->angleDelta().y() == 0 && wheel->pixelDelta().y() == 0) return false;
  if (!scroll(target_, *wheel)) return false;
  wheel->accept();
  return true;
}

}  // namespace quillmere
