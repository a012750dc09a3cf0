#include "views/design/Typography.h"

#include "views/design/DesignSystem.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

namespace quillmere {
namespace {

// Fonts carry the design's sizes in points, drawn as logical pixels; Qt's
// point sizes are physical, so convert at its reference of 72 per 96.
void setLogicalSize(QFont& font, qreal size) { font.setPointSizeF(size * 72.0 / 96.0); }

QFont sized(QFont font, qreal size, int weight) {
  setLogicalSize(font, size);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace

Typography::Typography() {
  const QFont base = QGuiApplication::font();
  display_ = sized(base, 34, QFont::Normal);
  display_.setFamilies({QStringLiteral("serif")});
  display_.setStyleHint(QFont::Serif);
  title_ = sized(base, 24, QFont::DemiBold);
  title2_ = sized(base, 20, QFont::DemiBold);
  body_ = sized(base, 15, QFont::Normal);
  callout_ = sized(base, 13.5, QFont::Normal);
  headline_ = sized(base, 13.5, QFont::DemiBold);
  label_ = sized(base, 13, QFont::Medium);
  small_ = sized(base, 12.5, QFont::Normal);
  sectionLabel_ = sized(base, 11.5, QFont::DemiBold);
  meta_ = sized(base, 11.5, QFont::Normal);
  if (!hasTabularDigits(meta_)) {
    // DejaVu Sans, which the setup installs, has tabular figures.
    for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Mono")}) {
      QFont candidate = meta_;
      candidate.setFamilies({family});
      if (hasTabularDigits(candidate)) {
        meta_ = candidate;
        break;
      }
    }
  }
  keyCap_ = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 10.5, QFont::Medium);
}

Typography& Typography::instance() {
  static Typography* typography = new Typography;
  return *typography;
}

Typography* Typography::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

QFont Typography::system(qreal size, int weight) const { return sized(QGuiApplication::font(), size, weight); }

QFont Typography::serif(qreal size, int weight) const {
  QFont font = sized(QGuiApplication::font(), size, weight);
  font.setFamilies({QStringLiteral("serif")});
  font.setStyleHint(QFont::Serif);
  return font;
}

QFont Typography::monospaced(qreal size, int weight) const {
  return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
}

bool Typography::hasTabularDigits(const QFont& font) {
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
  for (char d = '1'; d <= '9'; ++d)
    if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(d)), width)) return false;
  return true;
}

}  // namespace quillmere
