#pragma once

#include <QPixmap>
#include <QSize>

namespace quillmere {

// What a pixmap provider hands QML: `pixmap`, or a transparent square of
// `pixels` when there is none, so a missing icon leaves a gap instead of an
// image error; its size reported in `size` as the engine asks.
inline QPixmap providedPixmap(QPixmap pixmap, int pixels, QSize* size) {
  if (pixmap.isNull()) {
    pixmap = QPixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
  }
  if (size) *size = pixmap.size();
  return pixmap;
}

}  // namespace quillmere
