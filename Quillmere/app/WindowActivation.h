#pragma once

#include <QObject>

namespace quillmere {

// A window of ours that closes while it has the keyboard hands the keyboard
// to the window it belongs to (its transient parent, else the main window),
// as a window manager would; with none, or one that leaves it to the
// application, the keyboard went nowhere and the main window's keys were
// dead until a click. The window taking it back gives it to the item that
// had it there. Main thread.
class WindowActivation : public QObject {
  Q_OBJECT

 public:
  // Watches the whole application from now on (not on the offscreen
  // platform, which has no keyboard to hand on).
  explicit WindowActivation(QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillmere
