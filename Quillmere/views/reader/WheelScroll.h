#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QWheelEvent;

namespace quillmere {

// The conversation's one wheel, whatever the pointer is over (headers, a
// plain body, a web page that never scrolls itself): a mouse wheel's click
// moves the system's wheel lines of 24 points each, as Qt Quick's own views
// move a line; a touchpad moves by its own pixels. In QML it takes the
// wheel of its `target` (a Flickable) before the target does. Main thread
// only.
class WheelScroll : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)

 public:
  // The points one wheel event asks to move down (negative: up).
  static double distance(const QWheelEvent& wheel);
  // Moves the first interactive Flickable at or around `from` that can
  // still move that way by the event's distance. False when none could.
  static bool scroll(QQuickItem* from, const QWheelEvent& wheel);

  explicit WheelScroll(QObject* parent = nullptr) : QObject(parent) {}

  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);

 Q_SIGNALS:
  void targetChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QQuickItem> target_;
};

}  // namespace quillmere
