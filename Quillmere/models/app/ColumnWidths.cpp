#include "models/app/ColumnWidths.h"

#include <algorithm>

namespace quillmere {

namespace {

// How much the detail lacks once the list, the sidebar and then the panel
// have given way, each down to its minimum.
double giveWay(ColumnWidths& widths, double width, double detailMinimum, bool showsSidebar, bool showsList,
               bool showsPanel) {
  const double dividers = (showsSidebar ? 1 : 0) + (showsList ? 1 : 0) + (showsPanel ? 1 : 0);
  double missing = widths.sidebar + widths.list + widths.panel + dividers + std::max(0.0, detailMinimum) - width;
  const auto give = [&](bool shown, double& column, double minimum) {
    if (missing <= 0 || !shown) return;
    const double given = std::min(missing, column - minimum);
    column -= given;
    missing -= given;
  };
  give(showsList, widths.list, kListMinimumWidth);
  give(showsSidebar, widths.sidebar, kSidebarMinimumWidth);
  give(showsPanel, widths.panel, kPanelMinimumWidth);
  return missing;
}

// Beside the panel the detail is a reader between two columns: the list,
// the sidebar and then the panel give way, as for its needs, down to their
// minimums until it has the room to read.
void makeReadingRoom(ColumnWidths& widths, double width, bool showsSidebar, bool showsList, bool showsPanel) {
  if (!showsPanel) return;
  const double dividers = (showsSidebar && widths.sidebar > 0 ? 1 : 0) + (showsList ? 1 : 0) + 1;
  double missing = widths.sidebar + widths.list + widths.panel + dividers + kDetailReadingWidth - width;
  const auto give = [&](bool shown, double& column, double minimum) {
    if (missing <= 0 || !shown) return;
    const double given = std::max(0.0, std::min(missing, column - minimum));
    column -= given;
    missing -= given;
  };
  give(showsList, widths.list, kListMinimumWidth);
  give(showsSidebar && widths.sidebar > 0, widths.sidebar, kSidebarMinimumWidth);
  give(true, widths.panel, kPanelMinimumWidth);
}

}  // namespace

ColumnWidths columnWidths(double width, double detailMinimum, double detailFloor, double listIdeal, bool showsSidebar,
                          bool showsList, bool showsPanel) {
  detailMinimum = std::max(detailMinimum, detailFloor);
  const double list = showsList ? std::clamp(listIdeal, kListMinimumWidth, kListMaximumWidth) : 0;
  const double panel = showsPanel ? kPanelIdealWidth : 0;
  ColumnWidths widths{showsSidebar ? kSidebarIdealWidth : 0, list, panel};
  const double missing = giveWay(widths, width, detailMinimum, showsSidebar, showsList, showsPanel);
  const auto isShort = [&](double lacking) { return detailFloor > 0 && detailMinimum - lacking < detailFloor; };
  if (!showsSidebar || !isShort(missing)) {
    widths.detailShort = isShort(missing);
    makeReadingRoom(widths, width, showsSidebar, showsList, showsPanel);
    return widths;
  }
  // Less than the detail can live with: the sidebar folds away for it.
  ColumnWidths folded{0, list, panel, true};
  folded.detailShort = isShort(giveWay(folded, width, detailMinimum, false, showsList, showsPanel));
  makeReadingRoom(folded, width, false, showsList, showsPanel);
  return folded;
}

}  // namespace quillmere
