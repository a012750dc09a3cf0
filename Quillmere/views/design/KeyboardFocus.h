#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// Whether the keyboard, rather than a pointer, is what the person uses now:
// a key press anywhere in the application says so, a press of a mouse
// button, a touch or a tablet pen says not. The focus ring (FocusRing.qml)
// shows only while it holds, as a focused control is then where the next
// key goes and the person cannot see it otherwise. Main thread only.
class KeyboardFocus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool isKeyboardInUse READ isKeyboardInUse NOTIFY isKeyboardInUseChanged)

 public:
  static KeyboardFocus& instance();
  static KeyboardFocus* create(QQmlEngine*, QJSEngine*);

  bool isKeyboardInUse() const { return isKeyboardInUse_; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  void isKeyboardInUseChanged();

 private:
  // Only instance() makes one, which filters the application's events.
  KeyboardFocus();
  void setKeyboardInUse(bool inUse);

  bool isKeyboardInUse_ = false;
};

}  // namespace quillmere
