#include "views/design/ClippedText.h"

#include <QColor>
#include <QFontMetricsF>
#include <QJSValue>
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
constexpr int kFixedHeight = 1;   // Text.FixedHeight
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

// Where the text's glyphs are, in the item's coordinates: a wide box with a
// short text has only that text drawn.
QRectF drawnRect(const QQuickItem* item) {
  const qreal width = item->width(), height = item->height();
  const QRectF drawn = item->boundingRect() &
                       QRectF(0, 0, std::max(width, item->property("contentWidth").toReal()),
                              std::max(height, item->property("contentHeight").toReal()));
  return drawn.isEmpty() ? QRectF(0, 0, width, height) : drawn;
}

// Lines of a label set closer than its face's line spacing: Qt Quick leaves
// out the gap between lines unless the text takes its style's line height.
std::optional<QString> linesTouch(const QQuickItem* item) {
  if (!isLabel(item)) return std::nullopt;
  const int lines = item->property("lineCount").toInt();
  if (lines < 2) return std::nullopt;
  const qreal pitch = item->property("lineHeightMode").toInt() == kFixedHeight
                          ? item->property("lineHeight").toReal()
                          : item->property("contentHeight").toReal() / lines;
  const qreal spacing = QFontMetricsF(item->property("font").value<QFont>()).lineSpacing();
  if (pitch + kTolerance >= spacing) return std::nullopt;
  return QStringLiteral("lines touch: %1 apart, its style's line height is %2")
      .arg(pitch, 0, 'f', 1)
      .arg(spacing, 0, 'f', 1);
}

std::optional<QString> problemOf(const QQuickItem* item, const QSizeF& window) {
  const qreal width = item->width(), height = item->height();
  const qreal contentWidth = item->property("contentWidth").toReal();
  const qreal contentHeight = item->property("contentHeight").toReal();
  const bool elides = isLabel(item) && item->property("elide").toInt() != kElideNone;
  if (!elides && contentWidth > width + kTolerance)
    return QStringLiteral("wider than its box: %1 > %2").arg(qCeil(contentWidth)).arg(qFloor(width));
  if (!elides && item->property("truncated").toBool()) return QStringLiteral("lines cut without an ellipsis");
  // An ellipsis for less than a point in a box of whole points: a box meant to
  // be as wide as its text that a layout rounded down. A box whose width is
  // left over beside other items (fractional, as text widths are) elides
  // rightly however close its text comes.
  const bool oneLine = item->property("wrapMode").toInt() == kNoWrap || item->property("maximumLineCount").toInt() == 1;
  const bool wholePoints = qAbs(width - qRound(width)) < 0.001;
  if (elides && oneLine && wholePoints && item->property("truncated").toBool() && item->implicitWidth() > width &&
      item->implicitWidth() - width <= kTolerance)
    return QStringLiteral("an ellipsis though it nearly fits: %1 of %2").arg(width).arg(item->implicitWidth());
  const int wrap = item->property("wrapMode").toInt();
  if (wrap == kWrap || wrap == kWrapAnywhere) {
    const qreal word = widestWord(item);
    if (word > width + kTolerance)
      return QStringLiteral("breaks a word across lines: %1 > %2").arg(qCeil(word)).arg(qFloor(width));
  }
  if (const auto touching = linesTouch(item)) return touching;
  if (item->clip() && contentHeight > height + kTolerance && item->property("wrapMode").toInt() != kNoWrap)
    return QStringLiteral("lines clipped at the bottom: %1 > %2").arg(qCeil(contentHeight)).arg(qFloor(height));
  // The drawn text, not the item's box: a wide box with a short text is fine.
  const QRectF visible = visibleRect(item, drawnRect(item));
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

// ---- Text under something drawn over it ----

// Popups (menus, sheets, tool tips) float over the window and one another,
// and overlay scroll bars over what they scroll, on purpose.
bool floats(const QQuickItem* item) {
  return item->inherits("QQuickOverlay") || item->inherits("QQuickScrollBar") ||
         item->inherits("QQuickScrollIndicator");
}

// The children in the order Qt Quick draws them: by z, then as listed.
QList<QQuickItem*> paintOrder(const QQuickItem* parent) {
  QList<QQuickItem*> children = parent->childItems();
  std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
  return children;
}

// A rectangle filled with its one colour (a gradient may let through).
bool isOpaqueRectangle(const QQuickItem* item) {
  if (!item->inherits("QQuickRectangle")) return false;
  const QVariant gradient = item->property("gradient");
  const bool hasGradient = gradient.metaType() == QMetaType::fromType<QJSValue>()
                               ? !gradient.value<QJSValue>().isUndefined() && !gradient.value<QJSValue>().isNull()
                               : gradient.isValid() && !gradient.isNull();
  return !hasGradient && item->property("color").value<QColor>().alphaF() > 0.99;
}

struct Fill {
  const QQuickItem* item;
  QRectF shown;  // scene coordinates
};

// The opaque fills in `item`'s subtree that show over some of `target`
// (scene coordinates), in the order they are drawn. A translucent item lets
// what is under it show through, its children too.
void opaqueFillsOver(const QQuickItem* item, const QRectF& target, std::vector<Fill>& fills) {
  if (!item->isVisible() || item->opacity() < 0.99 || floats(item)) return;
  const QRectF box(0, 0, item->width(), item->height());
  if (isOpaqueRectangle(item)) {
    const QRectF shown = visibleRect(item, box);
    if (shown.intersects(target)) fills.push_back({item, shown});
  }
  if (item->clip() && !item->mapRectToScene(box).intersects(target)) return;
  for (const QQuickItem* child : paintOrder(item)) opaqueFillsOver(child, target, fills);
}

// A list or scroll view the text is in can move it out from under `fill`
// (the list's floating header, the reader's bottom bar): a cut it can undo
// is scrolling, as long as there is room to scroll that way.
bool scrollsOutFrom(const QQuickItem* item, const QRectF& text, const QRectF& fill) {
  const bool acrossTheHeight = fill.top() <= text.top() + kTolerance && fill.bottom() >= text.bottom() - kTolerance;
  for (const QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
    if (!at->inherits("QQuickFlickable")) continue;
    // Which way is by where the fill stands in the view, not by which edge
    // of the text it covers: text under a bar at the bottom comes out as the
    // list goes on toward its end, even when the bar covers only its top
    // (the rest is under the bar's fade); under a header at the top, as the
    // list goes back toward its start.
    const QPointF middle = at->mapRectToScene(QRectF(0, 0, at->width(), at->height())).center();
    const char* end = acrossTheHeight ? (fill.center().x() < middle.x() ? "atXBeginning" : "atXEnd")
                                      : (fill.center().y() < middle.y() ? "atYBeginning" : "atYEnd");
    if (!at->property(end).toBool()) return true;
  }
  return false;
}

// Part of the text hidden by an opaque item drawn after it: a later sibling
// of the text or of one of its ancestors. Text hidden whole is not cut (a
// page over another), nor text a list or a scroll view can scroll out.
std::optional<QString> coverProblemOf(const QQuickItem* item) {
  const QRectF text = visibleRect(item, drawnRect(item));
  if (text.isEmpty()) return std::nullopt;
  std::vector<Fill> fills;
  for (const QQuickItem* at = item; at->parentItem(); at = at->parentItem()) {
    const QQuickItem* parent = at->parentItem();
    if (floats(parent)) continue;
    const QList<QQuickItem*> siblings = paintOrder(parent);
    for (qsizetype i = siblings.indexOf(const_cast<QQuickItem*>(at)) + 1; i > 0 && i < siblings.size(); ++i)
      opaqueFillsOver(siblings[i], text, fills);
  }
  const auto hiddenWhole = [&](const Fill& fill) {
    return fill.shown.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance).contains(text);
  };
  if (std::any_of(fills.begin(), fills.end(), hiddenWhole)) return std::nullopt;
  for (const Fill& fill : fills) {
    const QRectF hidden = fill.shown & text;
    if (hidden.width() <= kTolerance || hidden.height() <= kTolerance) continue;
    if (scrollsOutFrom(item, text, fill.shown)) continue;
    const QQuickItem* named = fill.item;
    while (named->objectName().isEmpty() && named->parentItem()) named = named->parentItem();
    const QString name = named->objectName().isEmpty() ? QString::fromLatin1(fill.item->metaObject()->className())
                                                       : named->objectName();
    return QStringLiteral("covered by an item drawn over it (%1 in %2): %3 x %4 of %5 x %6")
        .arg(name, declaredIn(fill.item))
        .arg(qCeil(hidden.width()))
        .arg(qCeil(hidden.height()))
        .arg(qCeil(text.width()))
        .arg(qCeil(text.height()));
  }
  return std::nullopt;
}

QString buttonName(const QQuickItem* item) {
  const QString text = item->property("text").toString();
  if (!text.isEmpty()) return text;
  const QString label = item->property("label").toString();  // IconButton's
  return label.isEmpty() ? item->objectName() : label;
}

// An open popup (menu, picker list, tool tip, sheet) drawn past the window,
// where the desktop cuts it off. Its item is its content's parent.
std::optional<QString> popupProblemOf(const QObject* popup, const QSizeF& window) {
  if (!popup->property("opened").toBool()) return std::nullopt;
  const auto* content = popup->property("contentItem").value<QQuickItem*>();
  const QQuickItem* item = content ? content->parentItem() : nullptr;
  if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0) return std::nullopt;
  const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  const qreal past = std::max({-rect.left(), -rect.top(), rect.right() - window.width(), rect.bottom() - window.height()});
  if (past > kTolerance) return QStringLiteral("popup drawn %1 past the window's edge").arg(qCeil(past));
  return std::nullopt;
}

// What a popup shows first: its title, else the first text in it.
QString popupText(const QObject* popup) {
  const QString title = popup->property("title").toString();
  if (!title.isEmpty()) return title;
  for (const QObject* child : popup->findChildren<QObject*>())
    if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty())
      return child->property("text").toString();
  return QString();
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
    std::optional<QString> problem;
    if (!box.isEmpty() || item->width() <= 0) problem = problemOf(item, window);
    if (!problem && !box.isEmpty()) problem = coverProblemOf(item);
    if (problem) found.push_back({declaredIn(item), namePath(item), item->property("text").toString().left(80), *problem});
  }
  for (QQuickItem* child : item->childItems()) walk(child, window, found);
}

}  // namespace

std::vector<ClippedText> findClippedText(QQuickWindow* window) {
  std::vector<ClippedText> found;
  if (!window) return found;
  QQuickItem* root = window->contentItem();
  while (root->parentItem()) root = root->parentItem();
  const QSizeF size(window->width(), window->height());
  walk(root, size, found);
  for (const QObject* popup : window->findChildren<QObject*>()) {
    if (!popup->inherits("QQuickPopup")) continue;
    if (auto problem = popupProblemOf(popup, size)) {
      const QQmlContext* context = qmlContext(popup);
      found.push_back({context ? context->baseUrl().fileName() : QString(), popup->objectName(),
                       popupText(popup).left(80), *problem});
    }
  }
  return found;
}

QString describe(const ClippedText& clipped) {
  return QStringLiteral("%1 %2 \"%3\": %4").arg(clipped.file, clipped.path, clipped.text, clipped.problem);
}

}  // namespace quillmere
