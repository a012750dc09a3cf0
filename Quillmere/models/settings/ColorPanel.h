#pragma once

#include <QColor>
#include <QObject>

namespace quillmere {

// The application's one colour chooser, a window that stays open beside
// the others and tells of every colour the user points at. The models reach
// it only through this interface (the application installs the real one,
// tests a fake). Main thread only.
class ColorPanel : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The installed panel; null when none is (no chooser can open).
  static ColorPanel* shared();
  // Makes `panel` the shared one (not owned; null clears it).
  static void installShared(ColorPanel* panel);

  // Shows the colour without telling of it as a choice.
  virtual void setColor(const QColor& color) = 0;
  // Opens the panel without an opacity control, or brings it to the front.
  virtual void bringToFront() = 0;

 Q_SIGNALS:
  // The user pointed at a colour.
  void colorChanged(const QColor& color);
};

}  // namespace quillmere
