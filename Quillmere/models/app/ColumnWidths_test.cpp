// How the sidebar, the list and the panel beside the detail make room for a
// detail column that needs it (a composer's bar), window width by window width.
#include "models/app/ColumnWidths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace quillmere {

// Read by the test's failure messages.
void PrintTo(const ColumnWidths& widths, std::ostream* out) {
  *out << "sidebar " << widths.sidebar << ", list " << widths.list << ", panel " << widths.panel
       << (widths.sidebarFolded ? ", sidebar folded" : "") << (widths.detailShort ? ", detail short" : "");
}

namespace {

TEST(ColumnWidthsTest, ListGivesWayFirstThenTheSidebarThenTheSidebarFolds) {
  struct Case {
    double width;
    double detailMinimum;
    double listIdeal;
    bool sidebar;
    bool list;
    ColumnWidths expected;
    double detailFloor = 0;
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
      // Left less than it can live with, the detail has the sidebar fold
      // away and the list takes back what it can of its ideal...
      {980, 551, 384, true, true, {0, 384, 0, true}, 551},
      {980, 620, 384, true, true, {0, 359, 0, true}, 620},
      {700, 520, 384, true, false, {0, 0, 0, true}, 520},
      {980, 0, 384, true, true, {0, 384, 0, true}, 551},
      // ...but not while the minimums leave it what it can live with.
      {980, 560, 384, true, true, {200, 300}, 420},
      {1120, 551, 384, true, true, {236, 331}, 551},
      // Without a floor it never folds, however narrow.
      {600, 520, 384, true, true, {200, 300}, 0},
      // Folded and still less than it can live with: the detail is short,
      // and its owner must give way itself.
      {980, 700, 384, true, true, {0, 300, 0, true, true}, 700},
      {980, 800, 384, true, true, {0, 300, 0, true, true}, 700},
      {980, 800, 384, true, true, {0, 300, 0, true}, 670},
      // A hidden sidebar has nothing to fold: the detail is short at once.
      {800, 551, 384, false, true, {0, 300, 0, false, true}, 551},
  };
  for (const Case& c : cases) {
    const ColumnWidths got =
        columnWidths(c.width, c.detailMinimum, c.detailFloor, c.listIdeal, c.sidebar, c.list, false);
    EXPECT_EQ(got, c.expected) << "width " << c.width << ", detail " << c.detailMinimum;
  }
}

// The panel beside the detail (the conversation's assistant) takes its ideal
// width and gives way last, down to its minimum, before the detail is short:
// a docked reply (a floor of 473, 529 with its sides) beside it in a window
// of 1,035 to 1,075 points keeps the panel, narrowed, with the sidebar
// folded.
TEST(ColumnWidthsTest, ThePanelNarrowsBeforeTheDetailIsShort) {
  struct Case {
    double width;
    double detailMinimum;
    double detailFloor;
    bool sidebar;
    ColumnWidths expected;
  };
  const Case cases[] = {
      // Room enough: the panel's ideal, the list giving way first.
      {1400, 529, 473, true, {236, 332, 300}},
      // The list and the sidebar down to their minimums, then the panel
      // narrows rather than the sidebar fold, until even that is too little.
      {1320, 529, 473, true, {200, 300, 288}},
      {1163, 0, 400, true, {200, 300, 260}},
      {1162, 0, 400, true, {0, 384, 300, true}},
      // Folded, the list and the panel take back what they can...
      {1200, 529, 473, true, {0, 369, 300, true}},
      {1131, 529, 473, true, {0, 300, 300, true}},
      // ...and the panel narrows again before the detail is short.
      {1050, 529, 473, true, {0, 300, 260, true}},
      {1035, 529, 473, true, {0, 300, 260, true}},
      {1034, 529, 473, true, {0, 300, 260, true, true}},
      // Without a floor nothing is ever short, however narrow.
      {900, 529, 0, true, {200, 300, 260}},
      // A hidden sidebar: the list and the panel alone give way.
      {1100, 529, 473, false, {0, 300, 269}},
      {1000, 529, 473, false, {0, 300, 260, false, true}},
  };
  for (const Case& c : cases) {
    const ColumnWidths got = columnWidths(c.width, c.detailMinimum, c.detailFloor, 384, c.sidebar, true, true);
    EXPECT_EQ(got, c.expected) << "width " << c.width;
  }
}

// Beside the panel the reader keeps the room to read: the list gives way
// first (it stays scannable at its minimum), then the sidebar, then the
// panel, before the reader gets less than its reading width. At 980 points
// the sidebar folds for the reader's floor and the list gives up the ideal it
// took back: list 300, panel 278, reader 400 (not list 384, reader 294).
TEST(ColumnWidthsTest, BesideThePanelTheListGivesWayBeforeTheReader) {
  struct Case {
    double width;
    bool sidebar;
    ColumnWidths expected;
  };
  const Case cases[] = {
      {980, true, {0, 300, 278, true}},
      {1120, true, {200, 300, 260}},
      {1280, true, {236, 341, 300}},
      {1680, true, {236, 384, 300}},
      {980, false, {0, 300, 278}},
  };
  for (const Case& c : cases) {
    const ColumnWidths got = columnWidths(c.width, 0, 260, 384, c.sidebar, true, true);
    EXPECT_EQ(got, c.expected) << "width " << c.width;
    const double dividers = (got.sidebar > 0 ? 1 : 0) + 2;
    EXPECT_GE(c.width - got.sidebar - got.list - got.panel - dividers, std::min(kDetailReadingWidth, c.width - 763));
  }
  // Without the panel nothing changes: the reader takes what is left.
  EXPECT_EQ(columnWidths(980, 0, 0, 384, true, true, false), (ColumnWidths{236, 384}));
}

}  // namespace
}  // namespace quillmere
