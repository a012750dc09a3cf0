#include "views/design/ClippedText.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <optional>

namespace quillmere {
namespace {

// Qt Quick's text types are private; their properties are public.
constexpr int kElideNone = 3;   // Text.ElideNone
constexpr int kNoWrap = 0;      // Text.NoWrap
constexpr qreal kTolerance = 1;  // rounding of layouts and fonts

bool isLabel(const QQuickItem* item) { return item->inherits("QQuickText"); }

bool isReadOnlyArea(const QQuickItem* item) {
  return item->inherits("QQuickTextEdit") && item->property("readOnly").toBool();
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

void walk(QQuickItem* item, const QSizeF& window, std::vector<ClippedText>& found) {
  if (!isShown(item)) return;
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
