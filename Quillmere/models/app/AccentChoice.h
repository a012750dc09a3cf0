#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace quillmere {

// The user's accent colour: one of ten named colours, the desktop's own
// highlight colour, or any custom colour. A plain value; any thread.
class AccentChoice {
 public:
  // In the order of the settings picker; `custom` carries a colour.
  enum class Kind { custom, ember, blue, purple, pink, red, orange, yellow, green, teal, graphite, system };

  AccentChoice() = default;  // ember, the default accent
  static AccentChoice named(Kind kind);
  // 0xRRGGBB in the low 24 bits; higher bits are kept and stored but never drawn.
  static AccentChoice custom(std::uint32_t rgb);
  // A custom colour from sRGB components: each times 255, rounded to the
  // nearest whole number (halves away from zero) and clamped to 0...255.
  // Absent when a component is not a number.
  static std::optional<AccentChoice> customFromComponents(double red, double green, double blue);
  // The same for a colour of any spec, converted to (extended) sRGB first;
  // absent for an invalid colour.
  static std::optional<AccentChoice> customFromColor(const QColor& color);

  // Parses a stored form; never fails. "#" and hexadecimal digits (either
  // case) whose number fits 32 bits give a custom colour; an exact,
  // case-sensitive stored name gives that colour; anything else gives ember.
  static AccentChoice fromStoredValue(const QString& stored);

  // The ten named colours, ember to graphite, in the picker's order.
  static const QList<AccentChoice>& palette();

  Kind kind() const { return kind_; }
  std::uint32_t customValue() const { return custom_; }

  // "Ember", ..., "Custom", "Same as my computer".
  QString name() const;
  // "ember", ..., "same-as-my-mac", or "#" and at least six upper-case digits.
  QString storedValue() const;

  // The colour for a dark or light appearance. `systemAccent` stands for the
  // desktop's highlight colour and is used only by `system`.
  QColor color(bool dark, const QColor& systemAccent) const;

  friend bool operator==(const AccentChoice& a, const AccentChoice& b) {
    return a.kind_ == b.kind_ && (a.kind_ != Kind::custom || a.custom_ == b.custom_);
  }

 private:
  Kind kind_ = Kind::ember;
  std::uint32_t custom_ = 0;
};

// Colour arithmetic shared by the accent and the theme.
namespace colors {
// `fraction` of the way from `from` toward `to`, per sRGB component; alpha is `from`'s.
QColor blend(const QColor& from, const QColor& to, double fraction);
// The colour with its alpha replaced.
QColor withAlpha(QColor color, double alpha);
// An opaque sRGB colour from 0xRRGGBB (higher bits ignored).
QColor fromRGB(std::uint32_t rgb);
// `over` drawn on `under` (whose alpha is ignored): the opaque result.
QColor composite(const QColor& over, const QColor& under);
// The contrast ratio of `color` drawn over the opaque `background`, as WCAG
// measures it: 1 to 21.
double contrast(const QColor& color, const QColor& background);
// `fill` blended toward black by the least fraction at which `label`, drawn
// on the fill with `veil` over it, reaches `ratio`; `fill` itself when it
// does already. Alpha is `fill`'s.
QColor deepenedUnder(const QColor& fill, const QColor& label, const QColor& veil, double ratio);
}  // namespace colors

}  // namespace quillmere
