#include "views/design/ClippedText.h"

#include <QFontMetricsF>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace quillmere {
namespace {

// Qt Quick's text types are private; their properties are public.
constexpr int kElideNone = 3;   // Text.ElideNone
constexpr int kNoWrap = 0;      // Text.NoWrap
constexpr int kWrapAnywhere = 3;  // Text.WrapAnywhere
constexpr int kWrap = 4;          // Text.Wrap: at words when it can, else anywhere
constexpr qreal kTolerance = 1;  // rounding of layouts and fonts

bool isLabel(const QQuickItem* item) { return item->inherits("QQuickText"); }

bool isReadOnlyArea(const QQuickItem* item) {
  return item->inherits("QQuickTextEdit") && item->property("readOnly").toBool();
}

bool isField(const QQuickItem* item) { return item->inherits("QQuickTextInput"); }

bool isButton(const QQuickItem* item) { return item->inherits("QQuickAbstractButton"); }

// The widest word of a plain text, in its item's font.
qreal widestWord(const QQuickItem* item) {
  const QString text = item->property("text").toString();
  // Markup is measured by its tags too: not worth guessing.
  if (text.contains(u'<')) return 0;
  const QFontMetricsF metrics(item->property("font").value<QFont>());
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  qreal widest = 0;
  for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest;
}

// The clipping ancestor that does not scroll and cuts part of the item off,
// if any (a list or a scroll view hides its rows as they scroll, on purpose;
// an item hidden whole, as in a folded section, is not cut).
const QQuickItem* fixedClipCutting(const QQuickItem* item) {
  const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  // The innermost list or scroll view the item scrolls in: a clip around it
  // (a scroll view's own) cuts only what has scrolled out of it.
  QRectF scrolledIn;
  for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
    if (at->inherits("QQuickFlickable")) {
      if (scrolledIn.isNull()) scrolledIn = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
      continue;
    }
    if (!at->clip()) continue;
    if (at->parentItem() && at->parentItem()->inherits("QQuickFlickable")) continue;  // its content item
    const QRectF box = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    if (!scrolledIn.isNull() && box.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(scrolledIn))
      continue;
    const QRectF shown = rect & box;
    if (shown.isEmpty()) return nullptr;
    if (rect.width() - shown.width() > kTolerance || rect.height() - shown.height() > kTolerance) return at;
  }
  return nullptr;
}

QString declaredIn(const QQuickItem* item) {
  const QQmlContext* context = qmlContext(item);
  return context ? context->baseUrl().fileName() : QString();
}

QString namePath(const QQuickItem* item) {
  QStringList names;
  for (const QQuickItem* at = item; at; at = at->parentItem())
    if (!at->objectName().isEmpty()) names.prepend(at->objectName());
  return names.join(u'/');
}

// Where the item's drawing can show in the scene: its own rect cut by every
// clipping ancestor's. Empty when nothing of it can show.
QRectF visibleRect(const QQuickItem* item, const QRectF& drawn) {
  QRectF visible = item->mapRectToScene(drawn);
  for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem())
    if (at->clip()) visible &= at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
  return visible;
}

bool isShown(const QQuickItem* item) {
  if (!item->isVisible()) return false;
  qreal opacity = 1;
  for (const QQuickItem* at = item; at; at = at->parentItem()) opacity *= at->opacity();
  return opacity > 0.01;
}

std::optional<QString> problemOf(const QQuickItem* item, const QSizeF& window) {
  const qreal width = item->width(), height = item->height();
  const qreal contentWidth = item->property("contentWidth").toReal();
  const qreal contentHeight = item->property("contentHeight").toReal();
  const bool elides = isLabel(item) && item->property("elide").toInt() != kElideNone;
  if (!elides && contentWidth > width + kTolerance)
    return QStringLiteral("wider than its box: %1 > %2").arg(qCeil(contentWidth)).arg(qFloor(width));
  if (!elides && item->property("truncated").toBool()) return QStringLiteral("lines cut without an ellipsis");
  const int wrap = item->property("wrapMode").toInt();
  if (wrap == kWrap || wrap == kWrapAnywhere) {
    const qreal word = widestWord(item);
    if (word > width + kTolerance)
      return QStringLiteral("breaks a word across lines: %1 > %2").arg(qCeil(word)).arg(qFloor(width));
  }
  if (item->clip() && contentHeight > height + kTolerance && item->property("wrapMode").toInt() != kNoWrap)
    return QStringLiteral("lines clipped at the bottom: %1 > %2").arg(qCeil(contentHeight)).arg(qFloor(height));
  // The drawn text, not the item's box: a wide box with a short text is fine.
  const QRectF drawn = item->boundingRect() & QRectF(0, 0, std::max(width, contentWidth), std::max(height, contentHeight));
  const QRectF visible = visibleRect(item, drawn.isEmpty() ? QRectF(0, 0, width, height) : drawn);
  if (visible.isEmpty()) return std::nullopt;
  const qreal past = std::max({-visible.left(), -visible.top(), visible.right() - window.width(),
                               visible.bottom() - window.height()});
  if (past > kTolerance) return QStringLiteral("drawn %1 past the window's edge").arg(qCeil(past));
  return std::nullopt;
}

// A field away from the keyboard that shows the end of its text.
std::optional<QString> fieldProblemOf(QQuickItem* item) {
  if (item->hasActiveFocus() || item->width() <= 0) return std::nullopt;
  if (item->property("contentWidth").toReal() <= item->width() + kTolerance) return std::nullopt;
  QRectF start;
  QMetaObject::invokeMethod(item, "positionToRectangle", Q_RETURN_ARG(QRectF, start), Q_ARG(int, 0));
  if (start.x() < -kTolerance) return QStringLiteral("shows the end of its text, not its start");
  return std::nullopt;
}

// A button cut by a clipping ancestor that stays put, or past the window.
std::optional<QString> buttonProblemOf(const QQuickItem* item, const QSizeF& window) {
  if (item->width() <= 0 || item->height() <= 0) return std::nullopt;
  if (const QQuickItem* clip = fixedClipCutting(item)) {
    const QString name = clip->objectName().isEmpty() ? QString::fromLatin1(clip->metaObject()->className()) : clip->objectName();
    return QStringLiteral("button cut by a clipping ancestor (%1 in %2)").arg(name, declaredIn(clip));
  }
  // What of it a list or a scroll view lets show.
  const QRectF rect = visibleRect(item, QRectF(0, 0, item->width(), item->height()));
  if (rect.isEmpty()) return std::nullopt;
  const qreal past = std::max({-rect.left(), -rect.top(), rect.right() - window.width(), rect.bottom() - window.height()});
  if (past > kTolerance) return QStringLiteral("button drawn %1 past the window's edge").arg(qCeil(past));
  return std::nullopt;
}

QString buttonName(const QQuickItem* item) {
  const QString text = item->property("text").toString();
  if (!text.isEmpty()) return text;
  const QString label = item->property("label").toString();  // IconButton's
  return label.isEmpty() ? item->objectName() : label;
}

void walk(QQuickItem* item, const QSizeF& window, std::vector<ClippedText>& found) {
  if (!isShown(item)) return;
  if (isField(item) && !item->property("text").toString().isEmpty()) {
    const QRectF box = visibleRect(item, QRectF(0, 0, item->width(), item->height()));
    if (!box.isEmpty())
      if (auto problem = fieldProblemOf(item))
        found.push_back({declaredIn(item), namePath(item), item->property("text").toString().left(80), *problem});
  }
  if (isButton(item))
    if (auto problem = buttonProblemOf(item, window))
      found.push_back({declaredIn(item), namePath(item), buttonName(item).left(80), *problem});
  if ((isLabel(item) || isReadOnlyArea(item)) && !item->property("text").toString().isEmpty()) {
    // Only what shows of it counts: text scrolled out of its list is not cut.
    const QRectF box = visibleRect(item, QRectF(0, 0, item->width(), item->height()));
    if (!box.isEmpty() || item->width() <= 0)
      if (auto problem = problemOf(item, window))
        found.push_back({declaredIn(item), namePath(item), item->property("text").toString().left(80), *problem});
  }
  for (QQuickItem* child : item->childItems()) walk(child, window, found);
}

}  // namespace

std::vector<ClippedText> findClippedText(QQuickWindow* window) {
  std::vector<ClippedText> found;
  if (!window) return found;
  QQuickItem* root = window->contentItem();
  while (root->parentItem()) root = root->parentItem();
  walk(root, QSizeF(window->width(), window->height()), found);
  return found;
}

QString describe(const ClippedText& clipped) {
  return QStringLiteral("%1 %2 \"%3\": %4").arg(clipped.file, clipped.path, clipped.text, clipped.problem);
}

}  // namespace quillmere
