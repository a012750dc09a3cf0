/*
 * Divides a window's width between the sidebar, the list and the detail column. It starts from the
 * ideal widths and takes back what the detail lacks, first from the list, then from the sidebar.
 */
#include "models/ColumnWidths.h"

#include <algorithm>

namespace quillmere {

ColumnWidths columnWidths(double width, double detailMinimum, double listIdeal, bool showsSidebar, bool showsList) {
  ColumnWidths widths;
  if (showsSidebar) widths.sidebar = kSidebarIdealWidth;
  if (showsList) widths.list = std::clamp(listIdeal, kListMinimumWidth, kListMaximumWidth);
  const double dividers = (showsSidebar ? 1 : 0) + (showsList ? 1 : 0);
  // Width 1042 with a detail of 520: 236 + 384 + 2 + 520 is 100 too much, so the list gives 84 and
  // the sidebar 16.
  double missing = widths.sidebar + widths.list + dividers + std::max(0.0, detailMinimum) - width;
  if (missing > 0 && showsList) {
    const double given = std::min(missing, widths.list - kListMinimumWidth);
    widths.list -= given;
    missing -= given;
  }
  if (missing > 0 && showsSidebar) widths.sidebar -= std::min(missing, widths.sidebar - kSidebarMinimumWidth);
  return widths;
}

}  // namespace quillmere
