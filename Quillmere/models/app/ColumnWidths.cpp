#include "models/app/ColumnWidths.h"

#include <algorithm>

namespace quillmere {

namespace {

// How much the detail lacks once the list and then the sidebar have given
// way, each down to its minimum.
double giveWay(ColumnWidths& widths, double width, double detailMinimum, bool showsSidebar, bool showsList) {
  const double dividers = (showsSidebar ? 1 : 0) + (showsList ? 1 : 0);
  double missing = widths.sidebar + widths.list + dividers + std::max(0.0, detailMinimum) - width;
  if (missing > 0 && showsList) {
    const double given = std::min(missing, widths.list - kListMinimumWidth);
    widths.list -= given;
    missing -= given;
  }
  if (missing > 0 && showsSidebar) {
    const double given = std::min(missing, widths.sidebar - kSidebarMinimumWidth);
    widths.sidebar -= given;
    missing -= given;
  }
  return missing;
}

}  // namespace

ColumnWidths columnWidths(double width, double detailMinimum, double detailFloor, double listIdeal, bool showsSidebar,
                          bool showsList) {
  detailMinimum = std::max(detailMinimum, detailFloor);
  const double list = showsList ? std::clamp(listIdeal, kListMinimumWidth, kListMaximumWidth) : 0;
  ColumnWidths widths{showsSidebar ? kSidebarIdealWidth : 0, list};
  const double missing = giveWay(widths, width, detailMinimum, showsSidebar, showsList);
  const auto isShort = [&](double lacking) { return detailFloor > 0 && detailMinimum - lacking < detailFloor; };
  if (!showsSidebar || !isShort(missing)) {
    widths.detailShort = isShort(missing);
    return widths;
  }
  // Less than the detail can live with: the sidebar folds away for it.
  ColumnWidths folded{0, list, true};
  folded.detailShort = isShort(giveWay(folded, width, detailMinimum, false, showsList));
  return folded;
}

}  // namespace quillmere
