/*
 * Turns picture data of unknown origin into one small square PNG. The bytes pass through decode(),
 * which bounds their size and picks one picture, then through render(), which crops or insets it
 * on a canvas, and normalise() joins the two and encodes the result. Data that cannot be used
 * comes back as an absent value. The functions share only constants, so calls do not affect each
 * other.
 */
#include "models/avatar/AvatarImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

namespace quillmere::AvatarImage {

namespace {

constexpr double kLogoInset = 0.16;
constexpr QPoint kGroundProbe{6, 6};

bool withinLimit(const QSize& size) {
  // Widened before multiplying: 60000 × 60000 is 3.6 billion, too much for a 32-bit int.
  return size.isValid() && qint64(size.width()) * size.height() <= kMaxPixels;
}

}  // namespace

std::optional<Decoded> decode(std::string_view data) {
  if (data.empty()) return std::nullopt;
  // Wraps the caller's bytes without copying them, so `data` must stay alive until the reading is
  // done.
  QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  Decoded decoded;
  decoded.isSVG = reader.format().startsWith("svg");

  // A reader may report no count, or an error, for a format that holds a single picture; one read
  // is tried even then.
  const int count = std::max(1, reader.imageCount());
  for (int i = 0; i < count; ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QSize size = reader.size();
    // A size the header does not tell is let through here and checked after reading.
    if (size.isValid() && !withinLimit(size)) return std::nullopt;
    if (decoded.isSVG && size.isValid() && !size.isEmpty()) {
      // A drawing has no pixels of its own: draw it so that it covers the
      // stored square at least twice over.
      const double scale = std::max(2.0 * kSide / size.width(), 2.0 * kSide / size.height());
      // A 100 × 50 drawing gets the scale 6.4 and becomes 640 × 320. A very narrow one can grow
      // past the limit, as 1 × 1000 would become 320 × 320000, hence the second check.
      size = QSize(std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale)));
      if (!withinLimit(size)) return std::nullopt;
      reader.setScaledSize(size);
    }
    QImage image = reader.read();
    if (image.isNull()) {
      // Only the first picture must be readable; a later broken one ends the loop and keeps the
      // widest so far.
      if (i == 0) return std::nullopt;
      break;
    }
    if (!withinLimit(image.size())) return std::nullopt;
    // For a drawing this is the width it declares, not the enlarged one: 16 stays 16 though the
    // image is 320 wide.
    const int wide = decoded.isSVG && reader.size().isValid() ? reader.size().width() : image.width();
    if (decoded.image.isNull() || image.width() > decoded.image.width()) {
      decoded.image = std::move(image);
      decoded.pixelsWide = wide;
    }
  }
  if (decoded.image.isNull() || decoded.image.width() <= 0) return std::nullopt;
  return decoded;
}

QImage render(const QImage& image, int side, std::optional<QColor> fill, double inset) {
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(fill.value_or(Qt::transparent));
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return canvas;

  const double scale = std::max(double(side) / image.width(), double(side) / image.height());
  QRectF target(0, 0, image.width() * scale, image.height() * scale);
  target.moveCenter(QPointF(side / 2.0, side / 2.0));
  // The insets come from the covering rectangle, which keeps the proportions: 320 × 160 with 0.16
  // loses 51.2 at left and right and 25.6 at top and bottom.
  const double dx = target.width() * inset;
  const double dy = target.height() * inset;
  target.adjust(dx, dy, -dx, -dy);
  // An inset of 0.5 or more leaves nothing to draw, so the bare ground is returned.
  if (target.width() <= 0 || target.height() <= 0) return canvas;

  // Scaling by area first keeps a large picture sharp and free of moiré,
  // which the painter's bilinear sampling alone does not.
  const QSize pixels(std::max(1, qRound(target.width())), std::max(1, qRound(target.height())));
  const QImage scaled = image.size() == pixels
                            ? image
                            : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(target, scaled);
  painter.end();
  return canvas;
}

std::optional<std::string> normalise(std::string_view data) {
  std::optional<Decoded> decoded = decode(data);
  if (!decoded) return std::nullopt;
  // Both renders draw from the picture scaled once to cover the square, so a
  // large picture is scaled down only once.
  const QImage& source = decoded->image;
  const double cover = std::max(double(kSide) / source.width(), double(kSide) / source.height());
  // The lower bound kSide keeps rounding from leaving a gap at an edge. A picture that needs
  // enlarging is passed on as it is, and render() scales it up.
  const QImage covering =
      cover < 1 ? source.scaled(std::max(kSide, qRound(source.width() * cover)),
                                std::max(kSide, qRound(source.height() * cover)), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation)
                : source;
  // Drawn without a fill first, since on a filled canvas the probed pixel would be opaque and no
  // logo would be recognised.
  QImage picture = render(covering, kSide, std::nullopt, 0);
  if (qAlpha(picture.pixel(kGroundProbe)) < 128) {
    // A logo on a transparent ground: a white disc reads better than grey.
    picture = render(covering, kSide, QColor(Qt::white), kLogoInset);
  }
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  if (!picture.convertToFormat(QImage::Format_RGBA8888).save(&out, "PNG")) return std::nullopt;
  return png.toStdString();
}

}  // namespace quillmere::AvatarImage
