#include "views/design/TintedImageProvider.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

#include "views/design/ProvidedPixmap.h"

namespace quillmere {

TintedImageProvider::TintedImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage TintedImageProvider::render(const QString& resource, const QColor& color, int pixels) {
  QSvgRenderer svg(resource);
  pixels = std::clamp(pixels, 1, 4096);
  if (!svg.isValid()) {
    QImage empty(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    return empty;
  }
  QSizeF natural = svg.defaultSize();
  if (natural.isEmpty()) natural = QSizeF(1, 1);
  const qreal scale = pixels / std::max(natural.width(), natural.height());
  const QSize size(std::max(1, qRound(natural.width() * scale)), std::max(1, qRound(natural.height() * scale)));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  // The drawing's own alpha is kept (half-tone parts stay half-tone); its colour is replaced.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  return image;
}

QImage TintedImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  const qsizetype query = id.indexOf(u'?');
  const QString path = id.left(query);
  const QUrlQuery options(query < 0 ? QString() : id.mid(query + 1));
  const QColor color(u'#' + options.queryItemValue(QStringLiteral("color")));
  int pixels = options.queryItemValue(QStringLiteral("px")).toInt();
  if (pixels <= 0) pixels = requestedSize.isValid() ? std::max(requestedSize.width(), requestedSize.height()) : 16;
  QImage image = render(QStringLiteral(":/quillmere/") + path + QStringLiteral(".svg"),
                        color.isValid() ? color : QColor(Qt::black), pixels);
  if (size) *size = image.size();
  return image;
}

AppIconProvider::AppIconProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QPixmap AppIconProvider::requestPixmap(const QString& id, QSize* size, const QSize&) {
  const int pixels = std::clamp(id.toInt(), 1, 1024);
  return providedPixmap(QGuiApplication::windowIcon().pixmap(QSize(pixels, pixels)), pixels, size);
}

}  // namespace quillmere
