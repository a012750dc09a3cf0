/*
 * Paints two pictures in memory and writes them as PNG files into the avatar store's folder, named
 * by the key the store derives from each sender. Each picture is encoded and then normalised
 * before it is written, and a sender or picture that fails a step is skipped without an error.
 * Look-ups are switched off before the files are written.
 */
#include "AvatarSamples.h"

#include <QBuffer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "models/avatar/AvatarImage.h"
#include "models/avatar/AvatarStore.h"
#include "platform/Settings.h"

namespace quillmere {

namespace {

std::string encoded(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A portrait-like picture: a warm backdrop, shoulders and a head.
QImage photo() {
  QImage image(480, 600, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 600);
  sky.setColorAt(0, QColor(242, 196, 140));
  sky.setColorAt(1, QColor(214, 120, 92));
  painter.fillRect(image.rect(), sky);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(52, 74, 110));
  // The circle runs from y 400 to 760 on a picture 600 high, so only its upper part shows, as
  // shoulders.
  painter.drawEllipse(QRectF(60, 400, 360, 360));
  painter.setBrush(QColor(236, 200, 170));
  painter.drawEllipse(QRectF(150, 150, 180, 220));
  painter.setBrush(QColor(70, 46, 34));
  // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse. It
  // is drawn last, to lie over the head.
  painter.drawChord(QRectF(140, 130, 200, 160), 0, 180 * 16);
  return image;
}

// A brand mark on a transparent ground.
QImage logo() {
  QImage image(256, 256, QImage::Format_ARGB32);
  // A new QImage has undefined pixels. The flame leaves most of them uncovered, unlike the full
  // backdrop in photo(), so they must be cleared first.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath flame;
  flame.moveTo(128, 28);
  flame.cubicTo(200, 100, 220, 160, 128, 228);
  flame.cubicTo(36, 160, 56, 100, 128, 28);
  painter.fillPath(flame, QColor(232, 93, 42));
  painter.setBrush(QColor(255, 196, 84));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(98, 120, 60, 80));
  return image;
}

void store(const Address& sender, const QImage& picture) {
  const std::optional<std::string> key = AvatarStore::key(sender);
  const std::optional<std::string> png = AvatarImage::normalise(encoded(picture));
  // Without a key there is no file name, and without a normalised picture nothing to write.
  if (!key || !png) return;
  QFile file(QString::fromStdString((AvatarStore::shared().folder() / (AvatarStore::fileStem(*key) + ".png")).string()));
  if (file.open(QIODevice::WriteOnly)) file.write(png->data(), qint64(png->size()));
}

}  // namespace

void seedAvatarSamples() {
  try {
    Settings::standard().set("lookUpSenderPictures", false);
  } catch (const std::exception&) {
    // Look-ups then fail on their own; the screens are the same.
  }
  store({"Mira Olsen", "mira@sample.test"}, photo());
  store({"", "noreply@ember.test"}, logo());
}

}  // namespace quillmere
