#include "views/design/ElidedLine.h"

#include <QFontMetricsF>

#include <array>
#include <optional>

namespace quillmere {

namespace {

constexpr char16_t kEllipsis = 0x2026;

// Letters whose advances shaping leaves alone but for kerning and a few
// ligatures: Latin, Greek and Cyrillic, without combining marks.
bool advancesAsItIs(QChar c) {
  const char16_t unit = c.unicode();
  if (unit < 0x20 || (unit >= 0x7f && unit < 0xa0)) return false;
  if (unit < 0x0300) return true;
  if (unit < 0x0370 || unit >= 0x0530) return false;
  const QChar::Category category = c.category();
  return category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing &&
         category != QChar::Mark_SpacingCombining;
}

// The advances of the printable ASCII characters and the ellipsis in the
// font asked last: a list of rows asks in one or two fonts, row after row.
class AsciiAdvances {
 public:
  void use(const QFont& font) {
    if (filled_ && font == font_) return;
    const QFontMetricsF metrics(font);
    for (char16_t unit = 0x20; unit < 0x7f; ++unit) advances_[unit] = metrics.horizontalAdvance(QChar(unit));
    ellipsis_ = metrics.horizontalAdvance(QChar(kEllipsis));
    font_ = font;
    filled_ = true;
  }
  // Of a printable ASCII character.
  qreal of(char16_t unit) const { return advances_[unit]; }
  qreal ellipsis() const { return ellipsis_; }

 private:
  bool filled_ = false;
  QFont font_;
  std::array<qreal, 128> advances_{};
  qreal ellipsis_ = 0;
};

}  // namespace

QString ElidedLine::right(const QString& text, const QFont& font, qreal width) {
  // Kept to the end of the process: a font outliving the application
  // would release its engines after their library.
  static AsciiAdvances& ascii = *new AsciiAdvances;
  ascii.use(font);
  std::optional<QFontMetricsF> metrics;  // for letters past ASCII
  const qreal room = width - ascii.ellipsis();
  if (room <= 0) return text;
  // The length of the longest start that fits with the ellipsis.
  qsizetype fitting = -1;
  qreal advance = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
      advance += ascii.of(c.unicode());
    } else {
      if (!advancesAsItIs(c)) return text;
      if (!metrics) metrics.emplace(font);
      advance += metrics->horizontalAdvance(c);
    }
    if (fitting < 0 && advance > room) fitting = i;
    if (advance > width) {
      // No space is left hanging before the ellipsis.
      while (fitting > 0 && text.at(fitting - 1) == u' ') --fitting;
      return text.left(fitting) + QChar(kEllipsis);
    }
  }
  return text;
}

}  // namespace quillmere
