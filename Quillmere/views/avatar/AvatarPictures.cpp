#include "views/avatar/AvatarPictures.h"

#include <QPainter>
#include <QPainterPath>

#include "desktop/EvolutionServices.h"
#include "models/avatar/AvatarInitials.h"
#include "models/avatar/AvatarStore.h"
#include "views/design/SharedWithQml.h"

namespace quillmere {

AvatarPictures::AvatarPictures(AvatarStore& store, QObject* parent) : QObject(parent), store_(store) {
  connect(&store_, &AvatarStore::revisionChanged, this, &AvatarPictures::revisionChanged);
}

AvatarPictures& AvatarPictures::instance() {
  static auto* pictures = new AvatarPictures(AvatarStore::shared());
  return *pictures;
}

AvatarPictures* AvatarPictures::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

int AvatarPictures::revision() const { return store_.revision(); }

QString AvatarPictures::source(const QString& name, const QString& email, int) const {
  const Address address{name.toStdString(), email.toStdString()};
  if (store_.image(address).isNull()) return {};
  const std::optional<std::string> key = AvatarStore::key(address);
  return QStringLiteral("image://avatar/") + QString::fromLatin1(QByteArray::fromStdString(*key).toHex());
}

QString AvatarPictures::initials(const QString& name, const QString& email) const {
  return avatarInitials(name, email);
}

AvatarImageProvider::AvatarImageProvider(AvatarStore& store)
    : QQuickImageProvider(QQuickImageProvider::Image), store_(store) {}

QImage AvatarImageProvider::disc(const QImage& picture, int side) {
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  if (picture.isNull()) return canvas;
  const QImage scaled =
      picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPainter painter(&canvas);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, side, side));
  painter.setClipPath(circle);
  painter.drawImage(QPointF((side - scaled.width()) / 2.0, (side - scaled.height()) / 2.0), scaled);
  return canvas;
}

QImage AvatarImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  const QByteArray key = QByteArray::fromHex(id.toLatin1());
  const QImage picture = store_.picture(key.toStdString());
  const int side = requestedSize.isValid() && !requestedSize.isEmpty()
                       ? std::max(requestedSize.width(), requestedSize.height())
                       : (picture.isNull() ? 1 : picture.width());
  QImage image = disc(picture, std::max(1, side));
  if (size) *size = image.size();
  return image;
}

ContactsAccessModel::ContactsAccessModel(QObject* parent)
    : ContactsAccess(EvolutionServices::contacts(), AvatarStore::shared(), parent) {}

}  // namespace quillmere
