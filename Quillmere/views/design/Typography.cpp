/*
 * Picks one interface face for the whole application and derives the named text styles from it.
 * The first call to interfaceFont() settles the face, and the constructor then copies that font
 * once per style, changing size and weight. The serif display style, the fixed-width key cap and,
 * where digits need it, meta_ take other families. Named styles stay fixed after construction,
 * while system(), serif() and monospaced() build a font on each call. QML and C++ share the object
 * behind instance().
 */
#include "views/design/Typography.h"

#include "views/design/SharedWithQml.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

namespace quillmere {
namespace {

// Fonts carry the design's sizes in points, drawn as logical pixels; Qt's
// point sizes are physical, so convert at its reference of 72 per 96.
void setLogicalSize(QFont& font, qreal size) { font.setPointSizeF(size * 72.0 / 96.0); }

// Works on its own copy, so one base font can feed many styles, and leaves the families as they
// were. A size of 12 becomes 12 * 72 / 96 = 9 points.
QFont sized(QFont font, qreal size, int weight) {
  setLogicalSize(font, size);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

constexpr const char* kEmojiFamily = "Noto Color Emoji";

}  // namespace

// Italic faces are skipped, so a weight that exists only in italic doesn't count. A family that
// isn't installed lists no styles and fails at the first weight.
bool Typography::hasDesignWeights(const QString& family) {
  QList<int> weights;
  for (const QString& style : QFontDatabase::styles(family))
    if (!QFontDatabase::italic(family, style)) weights.append(QFontDatabase::weight(family, style));
  // Weights must match exactly: a family with only 400 and 700 fails at 500.
  for (int weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold})
    if (!weights.contains(weight)) return false;
  return true;
}

QFont Typography::interfaceFont() {
  // Chosen once, from the desktop's font as the application started.
  static const QFont chosen = [] {
    QFont font = QGuiApplication::font();
    // QFontInfo names the family actually matched, which can differ from the one the font asks
    // for.
    QString family = QFontInfo(font).family();
    if (!hasDesignWeights(family)) {
      // A desktop font without the weights (and a bare X server's, whatever
      // fontconfig picks) would draw semibold as bold and medium as regular.
      // Lato comes first for its tabular digits, which Inter lacks by default.
      for (const QString& packaged : {QStringLiteral("Lato"), QStringLiteral("Inter")})
        if (hasDesignWeights(packaged)) {
          family = packaged;
          break;
        }
    }
    // When neither packaged face qualifies, the desktop's family stays first here despite its
    // missing weights.
    QStringList families{family};
    if (QFontDatabase::hasFamily(QLatin1String(kEmojiFamily))) families.append(QLatin1String(kEmojiFamily));
    font.setFamilies(families);
    return font;
  }();
  return chosen;
}

// The argument is evaluated before setFont() runs, so a first call here still reads the desktop's
// font.
void Typography::useInterfaceFont() { QGuiApplication::setFont(interfaceFont()); }

// Rounds up so that lines never get less than the face asks for: 17.2 becomes 18.
qreal Typography::lineHeightOf(const QFont& font) { return std::ceil(QFontMetricsF(font).lineSpacing()); }

Typography::Typography() {
  const QFont base = interfaceFont();
  display_ = sized(base, 34, QFont::Normal);
  // Replaces the whole family list, the emoji entry included.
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
    // Lato and DejaVu Sans, which the setup installs, have tabular figures.
    for (const QString& family : {QStringLiteral("Lato"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Mono")}) {
      QFont candidate = meta_;
      QStringList families = meta_.families();
      // Only the first family is swapped, so the emoji face stays behind it. If no candidate
      // passes, meta_ keeps the interface face.
      families.replace(0, family);
      candidate.setFamilies(families);
      if (hasTabularDigits(candidate)) {
        meta_ = candidate;
        break;
      }
    }
  }
  large_ = sized(base, 16, QFont::Normal);
  title3_ = sized(base, 15, QFont::DemiBold);
  question_ = sized(base, 14.5, QFont::Normal);
  subheadline_ = sized(base, 14, QFont::Normal);
  subheadlineSemibold_ = sized(base, 14, QFont::DemiBold);
  calloutMedium_ = sized(base, 13.5, QFont::Medium);
  text_ = sized(base, 13, QFont::Normal);
  textSemibold_ = sized(base, 13, QFont::DemiBold);
  smallMedium_ = sized(base, 12.5, QFont::Medium);
  smallSemibold_ = sized(base, 12.5, QFont::DemiBold);
  footnote_ = sized(base, 12, QFont::Normal);
  footnoteMedium_ = sized(base, 12, QFont::Medium);
  footnoteSemibold_ = sized(base, 12, QFont::DemiBold);
  footnoteBold_ = sized(base, 12, QFont::Bold);
  caption_ = sized(base, 11.5, QFont::Normal);
  captionMedium_ = sized(base, 11.5, QFont::Medium);
  caption2_ = sized(base, 11, QFont::Normal);
  caption2Medium_ = sized(base, 11, QFont::Medium);
  caption2Semibold_ = sized(base, 11, QFont::DemiBold);
  badge_ = sized(base, 10.5, QFont::DemiBold);
  badgeSmall_ = sized(base, 9.5, QFont::DemiBold);
  keyCap_ = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 10.5, QFont::Medium);
}

Typography& Typography::instance() {
  // Built on first use and never deleted, so it outlives static destruction.
  static Typography* typography = new Typography;
  return *typography;
}

Typography* Typography::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

QFont Typography::system(qreal size, int weight) const { return sized(interfaceFont(), size, weight); }

QFont Typography::serif(qreal size, int weight) const {
  QFont font = sized(interfaceFont(), size, weight);
  font.setFamilies({QStringLiteral("serif")});
  font.setStyleHint(QFont::Serif);
  return font;
}

QFont Typography::monospaced(qreal size, int weight) const {
  return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), size, weight);
}

bool Typography::hasTabularDigits(const QFont& font) {
  const QFontMetricsF metrics(font);
  // Zero's advance is the reference for the other nine digits; the fuzzy comparison forgives
  // floating-point rounding.
  const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
  for (char d = '1'; d <= '9'; ++d)
    if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(d)), width)) return false;
  return true;
}

}  // namespace quillmere
