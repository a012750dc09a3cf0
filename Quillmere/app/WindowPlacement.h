#pragma once

#include <QObject>
#include <QRect>

#include <optional>

class QWindow;

namespace quillmere {

// Every window of the application opens inside the free area of its screen
// (no window manager may keep it there for us): at most that area's size,
// centred on the window it belongs to (its transient parent, else the main
// window), or on the screen. Shown again later, a window keeps its place
// but is pulled back inside. Popups, tool windows (the menu-bar window,
// placed under its icon) and tooltips are left alone. Main thread.
class WindowPlacement : public QObject {
  Q_OBJECT

 public:
  // Watches the whole application from now on (not on the offscreen
  // platform, whose screen no one sees).
  explicit WindowPlacement(QObject* parent = nullptr);

  // The frame of a window of `frame`'s size inside `room`: centred on
  // `over` when given, else on the room, and shrunk to the room.
  static QRect placed(QRect frame, const QRect& room, const std::optional<QRect>& over);
  // The visible window `window` belongs to: its transient parent, else the
  // main window; null when neither shows.
  static QWindow* owner(const QWindow* window);
  // Whether `window` is one of the application's own top-level windows
  // (not a popup, tool window or tooltip).
  static bool isPlacedWindow(const QWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void place(QWindow* window);
};

}  // namespace quillmere
