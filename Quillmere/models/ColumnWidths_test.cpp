// How the sidebar and the list make room for a detail column that needs it
// (a composer's bar), window width by window width.
#include "models/ColumnWidths.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(ColumnWidthsTest, ListGivesWayFirstThenTheSidebarDownToTheirMinimums) {
  struct Case {
    double width;
    double detailMinimum;
    double listIdeal;
    bool sidebar;
    bool list;
    ColumnWidths expected;
  };
  const Case cases[] = {
      // Nothing needed, or room enough: the ideal widths.
      {980, 0, 384, true, true, {236, 384}},
      {1680, 520, 384, true, true, {236, 384}},
      {1142, 520, 384, true, true, {236, 384}},
      // The list gives way first, point for point...
      {1100, 520, 384, true, true, {236, 342}},
      // ...down to its minimum, then the sidebar...
      {1042, 520, 384, true, true, {220, 300}},
      // ...and neither goes below its minimum, however narrow.
      {980, 520, 384, true, true, {200, 300}},
      {600, 520, 384, true, true, {200, 300}},
      // The list's ideal is kept within its bounds.
      {1680, 0, 900, true, true, {236, 560}},
      {1680, 0, 100, true, true, {236, 300}},
      // A hidden sidebar takes nothing, nor does its divider.
      {980, 520, 384, false, true, {0, 384}},
      {800, 520, 384, false, true, {0, 300}},
      // Two columns: the sidebar alone gives way.
      {700, 520, 384, true, false, {200, 0}},
      {1000, 520, 384, true, false, {236, 0}},
  };
  for (const Case& c : cases) {
    const ColumnWidths got = columnWidths(c.width, c.detailMinimum, c.listIdeal, c.sidebar, c.list);
    EXPECT_EQ(got, c.expected) << "width " << c.width << ", detail " << c.detailMinimum << ": got sidebar " << got.sidebar
                               << ", list " << got.list;
  }
}

}  // namespace
}  // namespace quillmere
