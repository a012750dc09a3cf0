#include "views/design/TintedImageProvider.h"

#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrlQuery>

#include "views/design/ProvidedPixmap.h"

namespace quillmere {

TintedImageProvider::TintedImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

namespace {

// The drawings by file and size, before they take a colour. A change of
// appearance asks for every symbol again in new colours; parsing and
// drawing each SVG again made that switch cost a frame and more, while
// colouring a kept drawing is a fill. A few hundred small images at most
// (each symbol at the sizes the views use); the bound only guards against
// a caller asking for endless sizes.
class Drawings {
 public:
  QImage find(const QString& resource, int pixels) {
    QMutexLocker guard(&lock_);
    return kept_.value({resource, pixels});
  }
  void keep(const QString& resource, int pixels, const QImage& drawing) {
    QMutexLocker guard(&lock_);
    if (kept_.size() >= kMost) kept_.clear();
    kept_.insert({resource, pixels}, drawing);
  }

 private:
  static constexpr qsizetype kMost = 2048;
  QMutex lock_;
  QHash<std::pair<QString, int>, QImage> kept_;  // guarded by lock_
};

Drawings& drawings() {
  static Drawings kept;
  return kept;
}

// The SVG drawn at `pixels` on its longer side, keeping its aspect; a
// transparent square when it cannot be read.
QImage draw(const QString& resource, int pixels) {
  QSvgRenderer svg(resource);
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
  return image;
}

}  // namespace

QImage TintedImageProvider::render(const QString& resource, const QColor& color, int pixels) {
  pixels = std::clamp(pixels, 1, 4096);
  QImage drawing = drawings().find(resource, pixels);
  if (drawing.isNull()) {
    drawing = draw(resource, pixels);
    drawings().keep(resource, pixels, drawing);
  }
  QImage image = drawing.copy();
  QPainter painter(&image);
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
