/*
 * Checks the pure geometry of placing a window, shrinking first, then centring, then pulling back
 * inside, without opening one.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// A 980x700 screen whose free area starts below a 24-point panel.
TEST(WindowPlacement, WindowsOpenInsideTheFreeAreaCentredOnTheirOwner) {
  const QRect room(0, 24, 980, 676);
  struct Case {
    const char* name;
    QRect frame;
    std::optional<QRect> over;
    QRect placed;
  };
  // For the dialog near the right edge, centring on its owner gives a left of 700, but the last
  // one that fits is 980 - 400 = 580; its top of 300 is within 24 to 400 and stays.
  const Case cases[] = {
      {"the main window at its default size", QRect(0, 0, 1320, 820), std::nullopt, QRect(0, 24, 980, 676)},
      {"a sheet over the main window", QRect(0, 0, 600, 680), QRect(0, 24, 980, 676), QRect(190, 24, 600, 676)},
      {"a small window on no owner", QRect(0, 0, 400, 300), std::nullopt, QRect(290, 212, 400, 300)},
      {"a dialog over an owner near the right edge", QRect(0, 0, 400, 300), QRect(700, 300, 400, 300),
       QRect(580, 300, 400, 300)},
      {"a dialog over an owner above the free area", QRect(0, 0, 400, 300), QRect(100, -400, 400, 300),
       QRect(100, 24, 400, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WindowPlacement::placed(c.frame, room, c.over), c.placed);
  }
}

}  // namespace
}  // namespace quillmere
