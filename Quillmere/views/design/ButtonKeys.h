#pragma once

#include <QObject>

class QKeyEvent;
class QQuickItem;

namespace quillmere {

// A focused button takes Return and Enter as it takes Space (the button
// is handed Space going down and up: pressed look, click on release), ahead
// of any shortcut of its window on those keys (a setup step's or a
// dialog's default action), which so runs only where no button has the
// keyboard. Switches and check boxes keep Space alone, and a held key
// clicks once. Watches the whole application once installed. Main thread
// only.
class ButtonKeys : public QObject {
  Q_OBJECT

 public:
  // Starts watching the application's events; later calls do nothing.
  static void install();

  // Whether `key` is one that clicks a focused button besides Space: Return
  // or Enter, with no modifier but the keypad's.
  static bool clicks(const QKeyEvent& key);
  // Whether `item` is a button that a click key reaches: an enabled,
  // visible push button, menu item or row; of checkable ones, menu items.
  static bool takesClickKeys(const QQuickItem* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace quillmere
