#include "views/avatar/AvatarPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "desktop/EvolutionServices.h"
#include "models/avatar/AvatarInitials.h"
#include "models/avatar/AvatarStore.h"
#include "views/design/SharedWithQml.h"
#include "views/design/Typography.h"

namespace quillmere {

AvatarPictures::AvatarPictures(AvatarStore& store, QObject* parent) : QObject(parent), store_(store) {
  connect(&store_, &AvatarStore::revisionChanged, this, &AvatarPictures::revisionChanged);
}

// Made on the first call and held by pointer, so no destructor runs for it at exit.
AvatarPictures& AvatarPictures::instance() {
  static auto* pictures = new AvatarPictures(AvatarStore::shared());
  return *pictures;
}

AvatarPictures* AvatarPictures::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

int AvatarPictures::revision() const { return store_.revision(); }

// The unnamed number is not read: a QML binding that passes the revision there is evaluated again
// when the revision changes. Hex keeps a key's own characters from being taken as URL syntax, so a
// key "a@b" becomes "614062". Without an image the result is empty.
QString AvatarPictures::source(const QString& name, const QString& email, int) const {
  const Address address{name.toStdString(), email.toStdString()};
  if (store_.image(address).isNull()) return {};
  const std::optional<std::string> key = AvatarStore::key(address);
  return QStringLiteral("image://avatar/") + QString::fromLatin1(QByteArray::fromStdString(*key).toHex());
}

namespace {

// Starts with a letter that is no hex digit, so a picture's id can't be mistaken for one of these.
constexpr QLatin1StringView kInitialsPrefix("initials/");
// Initials are two letters; a longer text in an id is cut, not drawn whole.
constexpr qsizetype kMostInitialsCharacters = 16;
// The sizes an avatar is drawn at, in points: an id outside them is refused.
constexpr qreal kSmallestSize = 1;
constexpr qreal kLargestSize = 512;

}  // namespace

QString AvatarPictures::initialsSource(const QString& name, const QString& email, qreal size) const {
  return QStringLiteral("image://avatar/") + kInitialsPrefix + QString::number(size) + QLatin1Char('/') +
         QString::fromLatin1(QUrl::toPercentEncoding(avatarInitials(name, email)));
}

AvatarImageProvider::AvatarImageProvider(AvatarStore& store)
    : QQuickImageProvider(QQuickImageProvider::Image), store_(store) {}

QImage AvatarImageProvider::disc(const QImage& picture, int side) {
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  if (picture.isNull()) return canvas;
  // Scaled to cover the square, with the overhang cut evenly on both sides: a 200x100 picture on a
  // side of 50 becomes 100x50 and is drawn from x = -25.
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

namespace {

// One line of `text` laid out as a text item lays it out: by design metrics.
struct InitialsLine {
  InitialsLine(const QString& text, const QFont& font, QPaintDevice* device) : layout(text, font, device) {
    QTextOption option;
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    // No width is set on the line, so endLayout() puts the whole text on it without wrapping. The
    // line refers to data inside the layout, so the two have to live together.
    layout.beginLayout();
    line = layout.createLine();
    layout.endLayout();
  }
  QTextLayout layout;
  QTextLine line;
};

}  // namespace

// Shapes are drawn in points under a scaled painter: size 32 on a side of 64 gives a scale of 2.
// The size must be above zero, which initialsImage() sees to with its lower limit.
QImage AvatarImageProvider::initialsDisc(const QString& initials, qreal size, int side) {
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  const qreal scale = side / size;  // pixels to a point
  QPainter painter(&canvas);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  const QRectF bounds(0, 0, size, size);

  QLinearGradient grey(bounds.topLeft(), bounds.bottomLeft());
  grey.setColorAt(0, AvatarPictures::gradientTop());
  grey.setColorAt(1, AvatarPictures::gradientBottom());
  painter.setPen(Qt::NoPen);
  painter.setBrush(grey);
  painter.drawEllipse(bounds);

  // Placed as a text item centred in the disc is: its centre taken half a
  // point further along an odd extent, its baseline on a whole pixel. The
  // letters are drawn at the pixels' own size, as the window draws a text.
  const auto centre = [](qreal extent) { return static_cast<int>(extent) % 2 ? (extent + 1) / 2 : extent / 2; };
  const qreal points = size * 0.38;
  const InitialsLine placed(initials, Typography::instance().system(points, QFont::DemiBold), &canvas);
  InitialsLine drawn(initials, Typography::instance().system(points * scale, QFont::DemiBold), &canvas);
  if (placed.line.isValid() && drawn.line.isValid()) {
    // With size 40 and a text 17.5 wide, the centres are 20 and 9.25, so left is 10.75 points.
    const qreal left = centre(size) - centre(placed.line.naturalTextWidth());
    const qreal top = centre(size) - centre(placed.line.height());
    const qreal baseline = std::round((top + placed.line.ascent()) * scale);
    painter.save();
    // The position is already in pixels, so the scale is taken off here or it would apply twice;
    // restore() brings it back for the ring.
    painter.resetTransform();
    painter.setPen(AvatarPictures::initialsColor());
    // draw() takes the layout's top, not its baseline, hence the ascent of the larger font is
    // subtracted.
    drawn.layout.draw(&painter, QPointF(left * scale, baseline - drawn.line.ascent()));
    painter.restore();
  }

  // The ring, inside the edge.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(AvatarPictures::ringColor(), 0.5));
  // A pen is centred on its path, so insetting by half its width puts the ring's outer edge on the
  // disc's edge.
  painter.drawEllipse(bounds.adjusted(0.25, 0.25, -0.25, -0.25));
  return canvas;
}

namespace {

// The initials' disc for "<size>/<initials, percent-encoded>", or a null
// image for an id the view does not make.
QImage initialsImage(QStringView id, const QSize& requestedSize) {
  const qsizetype slash = id.indexOf(QLatin1Char('/'));
  bool isNumber = false;
  // Without a slash isNumber stays false, and the id is refused like one whose size doesn't parse.
  const qreal points = slash < 0 ? 0 : id.left(slash).toDouble(&isNumber);
  if (!isNumber || points < kSmallestSize || points > kLargestSize) return {};
  const QString initials = QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8()).left(kMostInitialsCharacters);
  // At most four pixels to a point, so an id can't ask for a huge canvas: 32 points requested at
  // 200x200 gives 128. A request with a zero width or height counts as none and gives one pixel to
  // a point, rounded up.
  const int side = requestedSize.isValid() && !requestedSize.isEmpty()
                       ? std::clamp(std::max(requestedSize.width(), requestedSize.height()), 1,
                                    static_cast<int>(std::ceil(points * 4)))
                       : static_cast<int>(std::ceil(points));
  return AvatarImageProvider::initialsDisc(initials, points, side);
}

}  // namespace

// Qt Quick may call this off the GUI thread for an asynchronous image.
QImage AvatarImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
  if (id.startsWith(kInitialsPrefix)) {
    QImage image = initialsImage(QStringView(id).mid(kInitialsPrefix.size()), requestedSize);
    if (size) *size = image.size();
    return image;
  }
  const QByteArray key = QByteArray::fromHex(id.toLatin1());
  const QImage picture = store_.picture(key.toStdString());
  const int side = requestedSize.isValid() && !requestedSize.isEmpty()
                       ? std::max(requestedSize.width(), requestedSize.height())
                       : (picture.isNull() ? 1 : picture.width());
  // A null picture still gives a transparent image of at least one pixel, while a refused initials
  // id gives a null one.
  QImage image = disc(picture, std::max(1, side));
  if (size) *size = image.size();
  return image;
}

// Bound to the same shared store as AvatarPictures::instance().
ContactsAccessModel::ContactsAccessModel(QObject* parent)
    : ContactsAccess(EvolutionServices::contacts(), AvatarStore::shared(), parent) {}

}  // namespace quillmere
