#pragma once

#include <QQuickImageProvider>

namespace quillmere {

// Draws a one-colour SVG from the resources in a given colour, the way
// template images take the foreground colour. Serves
//   image://tinted/<folder>/<name>?color=<aarrggbb or rrggbb>&px=<pixels>
// for :/quillmere/<folder>/<name>.svg. A missing or unreadable file gives a
// transparent image. Any thread (the QML engine may ask from its loader).
class TintedImageProvider : public QQuickImageProvider {
 public:
  static constexpr const char* kName = "tinted";

  TintedImageProvider();
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  // The SVG drawn at `pixels` on its longer side, keeping its aspect, in `color`.
  static QImage render(const QString& resource, const QColor& color, int pixels);
};

// The application's icon, for the mark's fallback: image://appicon/<pixels>.
class AppIconProvider : public QQuickImageProvider {
 public:
  static constexpr const char* kName = "appicon";

  AppIconProvider();
  QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};

}  // namespace quillmere
