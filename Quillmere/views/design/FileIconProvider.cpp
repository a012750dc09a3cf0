#include "views/design/FileIconProvider.h"

#include <QIcon>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "views/design/ProvidedPixmap.h"

namespace quillmere {

FileIconProvider::FileIconProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {
  // Without a desktop theme (offscreen, bare window managers) Qt searches
  // only its resources, in no theme: add the XDG data folders' icons and
  // name Breeze, which the application installs.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString icons = data + QStringLiteral("/icons");
    if (!paths.contains(icons)) paths.append(icons);
  }
  QIcon::setThemeSearchPaths(paths);
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor") QIcon::setThemeName(QStringLiteral("breeze"));
}

QPixmap FileIconProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) {
  const int pixels = std::clamp(requestedSize.width() > 0 ? requestedSize.width() : 64, 1, 512);
  // The icon name is the MIME type with "-" for "/": its generic icon is the next best.
  const QMimeType type = QMimeDatabase().mimeTypeForName(id.section(u'-', 0, 0) + u'/' + id.section(u'-', 1));
  QIcon icon = QIcon::fromTheme(id);
  if (icon.isNull() && type.isValid()) icon = QIcon::fromTheme(type.genericIconName());
  if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("application-octet-stream"));
  return providedPixmap(icon.pixmap(QSize(pixels, pixels)), pixels, size);
}

}  // namespace quillmere
