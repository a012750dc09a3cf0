/*
 * Serves file type icons to QML as pixmaps, keyed by a MIME type written with a dash. It falls
 * back from the exact icon to the type's generic icon, then a plain file icon, then a transparent
 * square.
 */
#include "views/reader/FileIconProvider.h"

#include <QIcon>
#include <QMimeDatabase>

namespace quillmere {

FileIconProvider::FileIconProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
}

QPixmap FileIconProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) {
  const int pixels = std::clamp(requestedSize.width() > 0 ? requestedSize.width() : 64, 1, 512);
  // Just the first dash becomes the slash: "application-x-tar" is looked up as
  // "application/x-tar".
  const QMimeType type = QMimeDatabase().mimeTypeForName(id.section(u'-', 0, 0) + u'/' + id.section(u'-', 1));
  QIcon icon = QIcon::fromTheme(id);
  if (icon.isNull() && type.isValid()) icon = QIcon::fromTheme(type.genericIconName());
  if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("application-octet-stream"));
  QPixmap pixmap = icon.pixmap(QSize(pixels, pixels));
  if (pixmap.isNull()) {
    pixmap = QPixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
  }
  if (size) *size = pixmap.size();
  return pixmap;
}

}  // namespace quillmere
