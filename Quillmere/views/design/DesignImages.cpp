#include "views/design/DesignImages.h"

#include "views/design/SharedWithQml.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSvgRenderer>
#include <QUrl>

#include "views/design/TintedImageProvider.h"

namespace quillmere {
namespace {

// Must stay ascending: markSource copies the sizes in this order and takes the first that is large
// enough.
constexpr int kMarkSizes[] = {32, 48, 64, 96, 128, 256, 512};

// "symbols/tray.fill" from ":/quillmere/symbols" and a name.
QString tintedPath(const QString& folder, const QString& name) {
  // Only the folder's last component goes into the URL, and the name is percent-encoded so that a
  // character such as "?" or "#" cannot end the path early.
  return QDir(folder).dirName() + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// The URL QML loads a resource or file path from.
QString urlOf(const QString& path) {
  // A resource path already starts with ":", so ":/a.png" becomes "qrc:/a.png".
  return path.startsWith(u':') ? QStringLiteral("qrc") + path : QUrl::fromLocalFile(path).toString();
}

}  // namespace

DesignImages::DesignImages(QString imagesFolder, QString symbolsFolder, QObject* parent)
    : QObject(parent), images_(std::move(imagesFolder)), symbols_(std::move(symbolsFolder)) {
  // Without an application object there are no screens to follow, and the ratio stays 1.
  if (!qGuiApp) return;
  for (QScreen* screen : QGuiApplication::screens()) followScreen(screen);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    followScreen(screen);
    updatePixelRatio();
  });
  // Sent while the screen is still listed: the ratio is taken again once it is gone.
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DesignImages::updatePixelRatio, Qt::QueuedConnection);
  updatePixelRatio();
}

void DesignImages::followScreen(QScreen* screen) {
  // A screen's ratio changes with its resolution.
  connect(screen, &QScreen::physicalDotsPerInchChanged, this, &DesignImages::updatePixelRatio);
  connect(screen, &QScreen::logicalDotsPerInchChanged, this, &DesignImages::updatePixelRatio);
}

void DesignImages::updatePixelRatio() {
  // The empty check keeps the ratio at 1 when the last screen has gone.
  const qreal ratio = QGuiApplication::screens().isEmpty() ? 1 : qGuiApp->devicePixelRatio();
  // Several signals can report the same change; stopping here spares the bound images a needless
  // reload.
  if (qFuzzyCompare(ratio, pixelRatio_)) return;
  pixelRatio_ = ratio;
  Q_EMIT pixelRatioChanged();
}

DesignImages& DesignImages::instance() {
  // Deliberately never deleted, so it is not torn down during static destruction, after the
  // application object may have gone.
  static DesignImages* images = new DesignImages;
  return *images;
}

DesignImages* DesignImages::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

QString DesignImages::colorText(const QColor& color) {
  // The leading "#" is dropped because it would start a URL fragment. An opaque colour gives
  // "rrggbb"; QColor(1, 2, 3, 128) gives "80010203", alpha first.
  return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).mid(1);
}

bool DesignImages::loadsSvg(const QString& path, QSizeF* size) const {
  if (!QFile::exists(path)) return false;
  QSvgRenderer svg(path);
  // The file is parsed, not just found, so a damaged one counts as missing. `size` is written only
  // on success.
  if (!svg.isValid()) return false;
  if (size) *size = svg.defaultSize();
  return true;
}

bool DesignImages::hasSymbol(const QString& name) const {
  // Every icon asks whenever its name or colour changes: a new list's rows
  // ask dozens of times, mostly for the same few names.
  if (symbolsFound_.contains(name)) return true;
  if (name.isEmpty() || !QFile::exists(symbols_ + u'/' + name + QStringLiteral(".svg"))) return false;
  symbolsFound_.insert(name);
  return true;
}

QString DesignImages::symbolSource(const QString& name, const QColor& color, qreal points, qreal pixelRatio) const {
  if (!hasSymbol(name)) return {};
  return QStringLiteral("image://%1/%2?color=%3&px=%4")
      .arg(QLatin1String(TintedImageProvider::kName), tintedPath(symbols_, name), colorText(color))
      .arg(qCeil(points * pixelRatio));
}

QString DesignImages::markSource(qreal points, qreal pixelRatio) {
  // Unlike the other lookups this one runs once per object, even when it finds nothing; PNGs added
  // later are not noticed.
  if (!marksLookedUp_) {
    marksLookedUp_ = true;
    for (int px : kMarkSizes)
      if (QFile::exists(images_ + QStringLiteral("/quillmere-mark-%1.png").arg(px))) markSizes_.append(px);
  }
  const qreal wanted = points * pixelRatio;
  if (markSizes_.isEmpty()) return QStringLiteral("image://%1/%2").arg(QLatin1String(AppIconProvider::kName)).arg(qCeil(wanted));
  int chosen = markSizes_.last();
  // With all sizes present, 40 points at ratio 2 wants 80 and takes 96; 2000 matches none and
  // keeps the largest, 512.
  for (int px : markSizes_)
    if (px >= wanted) {
      chosen = px;
      break;
    }
  return urlOf(images_ + QStringLiteral("/quillmere-mark-%1.png").arg(chosen));
}

QString DesignImages::logoSource(const QString& provider) {
  if (provider.isEmpty() || provider == QLatin1String("imap")) return {};
  const QString path = images_ + QStringLiteral("/logo-") + provider + QStringLiteral(".svg");
  // Once a provider's logo has loaded, its file is not checked again.
  if (!logos_.contains(provider)) {
    if (!loadsSvg(path)) return {};
    logos_.insert(provider);
  }
  return urlOf(path);
}

QString DesignImages::agentLogoSource(const QString& kind, bool tinted, const QColor& color, qreal points,
                                      qreal pixelRatio) {
  const QString name = QStringLiteral("agent-") + kind;
  const QString path = images_ + u'/' + name + QStringLiteral(".svg");
  if (kind.isEmpty()) return {};
  if (!agentLogos_.contains(kind)) {
    if (!loadsSvg(path)) return {};
    agentLogos_.insert(kind);
  }
  if (!tinted) return urlOf(path);
  return QStringLiteral("image://%1/%2?color=%3&px=%4")
      .arg(QLatin1String(TintedImageProvider::kName), tintedPath(images_, name), colorText(color))
      .arg(qCeil(points * pixelRatio));
}

QString DesignImages::illustrationSource(const QString& name, const QColor& color, qreal width, qreal pixelRatio) {
  // Also gives "" for a width of zero or less, since the height is then not positive. A success
  // leaves the size cached for the second call below.
  if (illustrationHeight(name, width) <= 0) return {};
  return QStringLiteral("image://%1/%2?color=%3&px=%4")
      .arg(QLatin1String(TintedImageProvider::kName), tintedPath(images_, name), colorText(color))
      .arg(qCeil(std::max(width, illustrationHeight(name, width)) * pixelRatio));
}

qreal DesignImages::illustrationHeight(const QString& name, qreal width) {
  auto found = illustrations_.constFind(name);
  if (found == illustrations_.constEnd()) {
    QSizeF size;
    // An empty natural size is refused and not cached, which keeps the division below from
    // dividing by zero.
    if (name.isEmpty() || !loadsSvg(images_ + u'/' + name + QStringLiteral(".svg"), &size) || size.isEmpty()) return 0;
    found = illustrations_.insert(name, size);
  }
  // A drawing 224 by 160 shown 112 wide is 112 * 160 / 224 = 80 high.
  return width * found->height() / found->width();
}

QStringList DesignImages::symbolNames() const {
  QStringList names;
  for (const QString& file : QDir(symbols_).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
    names.append(file.chopped(4));
  return names;
}

}  // namespace quillmere
