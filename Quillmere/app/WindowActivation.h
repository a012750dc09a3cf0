#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace quillmere {

// A window of ours that closes while it has the keyboard hands the keyboard
// to the window it belongs to (its transient parent, else the main window),
// as a window manager would; with none, or one that leaves it to the
// application, the keyboard went nowhere and the main window's keys were
// dead until a click. A tool window (the tray's panel) belongs to no
// window: it hands the keyboard back to the window of ours it took it from,
// if any. The window taking it back gives it to the item that had it there.
// Main thread.
class WindowActivation : public QObject {
  Q_OBJECT

 public:
  // Watches the whole application from now on (not on the offscreen
  // platform, which has no keyboard to hand on).
  explicit WindowActivation(QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window that had the keyboard when each shown tool window opened.
  QHash<const QWindow*, QPointer<QWindow>> keyboardBefore_;
};

}  // namespace quillmere
