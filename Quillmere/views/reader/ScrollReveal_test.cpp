/*
 * Checks the arithmetic of ScrollReveal::contentY on plain numbers, without a scene or a view.
 */
#include "views/reader/ScrollReveal.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

// Going down, the range's bottom plus the room meets the view's lower edge: 620 + 24 - 400 = 244.
// Going up, its top less the room becomes the new position: 110 - 24 = 86.
TEST(ScrollReveal, MovesAsLittleAsShowsTheRangeWithRoom) {
  // A view showing 400 points of content that scrolls from 0 to 1000, 24 of room.
  struct Case {
    const char* name;
    double contentY, top, bottom, expected;
  } cases[] = {
      {"shown already", 100, 200, 220, 100},
      {"shown but for its room above", 100, 110, 130, 86},
      {"above what shows", 300, 40, 60, 16},
      {"below what shows", 0, 600, 620, 244},
      {"taller than the view: its top", 0, 500, 1000, 476},
      {"near the start: not before it", 50, 10, 30, 0},
      {"near the end: not past it", 900, 1390, 1400, 1000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScrollReveal::contentY(c.contentY, 400, c.top, c.bottom, 24, 0, 1000), c.expected) << c.name;
}

}  // namespace
}  // namespace quillmere
