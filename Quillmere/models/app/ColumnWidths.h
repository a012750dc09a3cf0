#pragma once

namespace quillmere {

// The widths the main window's split view gives its sidebar, its list and
// the panel beside its detail, in points; a column that is not shown, or
// folded away, is 0.
struct ColumnWidths {
  double sidebar = 0;
  double list = 0;
  double panel = 0;
  // The sidebar, though shown, folded away to give the detail its room.
  bool sidebarFolded = false;
  // Even so, the detail has less than the least it can live with.
  bool detailShort = false;

  bool operator==(const ColumnWidths&) const = default;
};

// Bounds of the columns; the detail column takes what is left.
constexpr double kSidebarMinimumWidth = 200;
constexpr double kSidebarIdealWidth = 236;
constexpr double kSidebarMaximumWidth = 320;
constexpr double kListMinimumWidth = 300;
constexpr double kListMaximumWidth = 560;
constexpr double kPanelMinimumWidth = 260;
constexpr double kPanelIdealWidth = 300;
constexpr double kPanelMaximumWidth = 400;
// The least a reader beside the panel reads comfortably in: a subject on two
// lines, the participants and the reply bar's name whole.
constexpr double kDetailReadingWidth = 400;

// The columns of a split view `width` points wide (a 1-point divider beside
// each shown column) whose detail needs `detailMinimum` (a composer's bar;
// 0 when it needs nothing): the sidebar, the list and the panel keep their
// ideal widths (the list's is `listIdeal`, within its bounds) while the
// detail has that much room; past that the list gives way down to its
// minimum, then the sidebar, then the panel. They never go below their
// minimums. When that leaves the detail less than `detailFloor` (the least
// it can live with, needed too; 0 for no such limit) a shown sidebar folds
// away and the list and the panel give way again without it. Beside the
// panel, the list, the sidebar and the panel also give way, in that order and
// down to their minimums, until the detail has kDetailReadingWidth to read
// in. In a window
// too narrow even for that the detail gets less than it needs, and is short
// when that is less than its floor.
ColumnWidths columnWidths(double width, double detailMinimum, double detailFloor, double listIdeal, bool showsSidebar,
                          bool showsList, bool showsPanel);

}  // namespace quillmere
