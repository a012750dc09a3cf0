#pragma once
// What a ListView draws in its viewport, held against its model: each row
// in view has its own cell, in order, each showing its row's text, and
// nothing else is drawn there (no cell of an earlier list left behind).

#include <QAbstractItemModel>
#include <QAccessible>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::testing {

// The accessible name of an item, as a screen reader reads it.
inline QString accessibleNameOf(QQuickItem* item) {
  QAccessibleInterface* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The rows in view (by the model's `nameRole`) and what their cells show
// (by their accessible names), top to bottom.
struct ListInView {
  std::vector<std::string> rows;
  std::vector<std::string> cells;
  // Cells of rows in view, as the view keeps them.
  std::vector<QQuickItem*> cellItems;
};

inline ListInView listInView(QQuickItem* list, int nameRole) {
  ListInView out;
  auto* model = list->property("model").value<QAbstractItemModel*>();
  if (!model || model->rowCount() == 0 || !list->isVisible()) return out;
  const double top = list->property("contentY").toDouble();
  const double bottom = top + list->height();
  int row = -1;
  QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, list->width() / 2),
                            Q_ARG(qreal, top + 1));
  if (row < 0) {
    out.rows.push_back(model->index(0, 0).data(nameRole).toString().toStdString());
    out.cells.push_back("(no cell at the top of the view)");
    return out;
  }
  double y = top;
  for (; row < model->rowCount(); ++row) {
    QQuickItem* cell = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, cell), Q_ARG(int, row));
    out.rows.push_back(model->index(row, 0).data(nameRole).toString().toStdString());
    if (!cell) {
      out.cells.push_back("(no cell for row " + std::to_string(row) + ")");
      break;
    }
    out.cellItems.push_back(cell);
    std::string shown = accessibleNameOf(cell).toStdString();
    if (out.cellItems.size() > 1 && std::abs(cell->y() - y) > 0.5)
      shown += " (at " + std::to_string(cell->y()) + ", not " + std::to_string(y) + ")";
    if (!cell->isVisible() || cell->opacity() < 0.99) shown += " (hidden)";
    out.cells.push_back(std::move(shown));
    y = cell->y() + cell->height();
    if (y >= bottom) break;
  }
  return out;
}

// Pixels drawn in the list's viewport by anything but the cells of the rows
// in view: those cells, the list's own overlays (scroll bar, floating
// header: every child but the content item) and the window's focus ring
// are made transparent for one
// grab, which must then show the viewport's background alone, in one
// colour. Returns the number of pixels that differ from its top-left one.
inline int strayPixelsInView(QQuickWindow* window, QQuickItem* list, const std::vector<QQuickItem*>& cells) {
  std::vector<std::pair<QQuickItem*, qreal>> hidden;
  auto hide = [&](QQuickItem* item) {
    hidden.emplace_back(item, item->opacity());
    item->setOpacity(0);
  };
  for (QQuickItem* cell : cells) hide(cell);
  auto* content = list->property("contentItem").value<QQuickItem*>();
  for (QQuickItem* child : list->childItems())
    if (child != content) hide(child);
  // The window's focus ring, drawn around the list while it has the keyboard.
  if (auto* ring = window->findChild<QQuickItem*>(QStringLiteral("focusRing"))) hide(ring);
  const QImage image = window->grabWindow();
  for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) it->first->setOpacity(it->second);
  const qreal scale = image.width() / window->width();
  const QRectF area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
  const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect().intersected(image.rect());
  if (pixels.isEmpty()) return 0;
  const QRgb background = image.pixel(pixels.topLeft());
  int stray = 0;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y)
    for (int x = pixels.left(); x <= pixels.right(); ++x)
      if (image.pixel(x, y) != background) ++stray;
  return stray;
}

// Empty when the list draws exactly its model's rows in view; else what
// differs, for a test's failure message.
inline std::string listOnScreenMismatch(QQuickWindow* window, QQuickItem* list, int nameRole) {
  const ListInView view = listInView(list, nameRole);
  std::ostringstream out;
  if (view.rows != view.cells) {
    out << "the cells in view show:\n";
    for (const auto& name : view.cells) out << "    " << name << "\n";
    out << "  where the model's rows are:\n";
    for (const auto& name : view.rows) out << "    " << name << "\n";
  }
  if (const int stray = list->isVisible() ? strayPixelsInView(window, list, view.cellItems) : 0; stray > 0)
    out << stray << " pixels in view are drawn by no row of the model (cells left from an earlier list)\n";
  return out.str();
}

}  // namespace quillmere::testing
