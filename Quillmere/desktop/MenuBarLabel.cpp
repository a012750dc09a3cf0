#include "desktop/MenuBarLabel.h"

#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace quillmere::MenuBarLabel {

namespace {

constexpr qreal kMarkSize = 16;
constexpr qreal kGap = 4;
// Where the capitals' middle sits, in points above the bottom edge: a
// quarter point below the picture's middle, which reads as centred.
constexpr qreal kCapCentre = 7.75;

QFont labelFont() {
  QFont font;
  font.setPixelSize(13);
  font.setWeight(QFont::Medium);
  return font;
}

}  // namespace

QString text(int count) {
  if (count <= 0) return {};
  if (count >= 100) return QStringLiteral("99+");
  return QString::number(count);
}

QString accessibleText(int count) {
  if (count <= 0) return QStringLiteral("Quillmere");
  return QStringLiteral("Quillmere, %1 unread").arg(count);
}

QString fallbackSymbol(int count) { return count <= 0 ? QStringLiteral("envelope") : QStringLiteral("envelope.badge"); }

QImage image(const QString& text, const QColor& color, qreal pixelRatio, const QString& markFile) {
  static QHash<QString, QImage> cache;
  const QString key = text + QLatin1Char('\x1f') + color.name(QColor::HexArgb) + QLatin1Char('\x1f') +
                      QString::number(pixelRatio) + QLatin1Char('\x1f') + markFile;
  if (auto hit = cache.constFind(key); hit != cache.constEnd()) return *hit;

  QSvgRenderer mark(markFile);
  if (!mark.isValid()) return {};

  const QFont font = labelFont();
  const QFontMetricsF metrics(font);
  const qreal gap = text.isEmpty() ? 0 : kGap;
  const qreal textWidth = text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(text));
  const QSizeF points(gap + kMarkSize + textWidth, kMarkSize);

  QImage picture((points * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(pixelRatio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  mark.render(&painter, QRectF(0, 0, kMarkSize, kMarkSize));
  if (!text.isEmpty()) {
    painter.setFont(font);
    painter.setPen(Qt::black);
    const qreal baseline = kMarkSize - kCapCentre + metrics.capHeight() / 2;
    painter.drawText(QPointF(kMarkSize + gap, baseline), text);
  }
  // One colour, like a template: keep the drawn shape's alpha, set the colour.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRectF(QPointF(0, 0), points), color);
  painter.end();

  cache.insert(key, picture);
  return picture;
}

}  // namespace quillmere::MenuBarLabel
