/*
 * Turns an accent choice into its name, its stored text and the colour to draw, and reads it back
 * from stored text. One table holds the names and colours of the named kinds; custom and system
 * are not in it, so each lookup deals with those two first. The colour functions at the end work
 * on sRGB components and build on each other: contrast() composites before it measures, and
 * deepenedUnder() searches with blend() and contrast().
 */
#include "models/app/AccentChoice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillmere {
namespace {

struct Named {
  AccentChoice::Kind kind;
  const char* name;
  const char* stored;
  std::uint32_t dark;
  std::uint32_t light;
};

// The dark value of each named colour is the lighter one.
constexpr std::array<Named, 10> kNamed = {{
    {AccentChoice::Kind::ember, "Ember", "ember", 0xFF7E52, 0xE86436},
    {AccentChoice::Kind::blue, "Blue", "blue", 0x3B8BFF, 0x0A6CF5},
    {AccentChoice::Kind::purple, "Purple", "purple", 0xB27BF0, 0x8E44D9},
    {AccentChoice::Kind::pink, "Pink", "pink", 0xFF6FA5, 0xE0397A},
    {AccentChoice::Kind::red, "Red", "red", 0xFF5A50, 0xE0352B},
    {AccentChoice::Kind::orange, "Orange", "orange", 0xFF9A3C, 0xF07A0A},
    {AccentChoice::Kind::yellow, "Yellow", "yellow", 0xF5C330, 0xD9A300},
    {AccentChoice::Kind::green, "Green", "green", 0x3FCB6B, 0x22A04B},
    {AccentChoice::Kind::teal, "Teal", "teal", 0x3CC4CF, 0x0E9AA7},
    {AccentChoice::Kind::graphite, "Graphite", "graphite", 0x98989D, 0x636366},
}};

// The stored form stays the one the settings file has always held.
constexpr const char* kSystemName = "Same as my computer";
constexpr const char* kSystemStored = "same-as-my-mac";

// Null for custom and system, which have no row. name(), storedValue() and color() return for both
// before they use the pointer unchecked, so a new kind needs a row here or a branch there.
const Named* findNamed(AccentChoice::Kind kind) {
  for (const auto& n : kNamed)
    if (n.kind == kind) return &n;
  return nullptr;
}

int hexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

}  // namespace

AccentChoice AccentChoice::named(Kind kind) {
  AccentChoice c;
  c.kind_ = kind;
  return c;
}

AccentChoice AccentChoice::custom(std::uint32_t rgb) {
  AccentChoice c;
  c.kind_ = Kind::custom;
  c.custom_ = rgb;
  return c;
}

std::optional<AccentChoice> AccentChoice::customFromComponents(double red, double green, double blue) {
  std::uint32_t rgb = 0;
  for (double component : {red, green, blue}) {
    // A NaN would pass through clamp() unchanged, and converting it to an integer is undefined.
    if (std::isnan(component)) return std::nullopt;
    // Each round moves the earlier components up by eight bits, so red ends in the highest byte.
    // 0.5 gives 127.5 and rounds to 128. Clamping comes before the cast because a negative or too
    // large double has no defined unsigned value.
    rgb = rgb * 256 + static_cast<std::uint32_t>(std::clamp(std::round(component * 255), 0.0, 255.0));
  }
  return custom(rgb);
}

std::optional<AccentChoice> AccentChoice::customFromColor(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  // Extended RGB can hold components outside 0 to 1, which customFromComponents() then clamps.
  const QColor srgb = color.toExtendedRgb();
  return customFromComponents(srgb.redF(), srgb.greenF(), srgb.blueF());
}

AccentChoice AccentChoice::fromStoredValue(const QString& stored) {
  if (stored.startsWith(u'#')) {
    const QStringView digits = QStringView(stored).mid(1);
    // Only plain hexadecimal digits count (no sign, blank or "0x"), and the
    // number must fit 32 bits; leading zeros are allowed.
    std::uint64_t value = 0;
    bool ok = !digits.isEmpty();
    for (QChar c : digits) {
      const int d = hexDigit(c);
      // Checking after every digit also keeps the 64-bit value from overflowing: it is at most
      // 0xFFFFFFFF before a step, so the step needs no more than 36 bits.
      if (d < 0 || (value = value * 16 + d) > 0xFFFFFFFFu) {
        ok = false;
        break;
      }
    }
    if (ok) return custom(static_cast<std::uint32_t>(value));
  }
  // A malformed "#" form also comes through here, matches no name and ends as the default ember.
  for (const auto& n : kNamed)
    if (stored == QLatin1String(n.stored)) return named(n.kind);
  if (stored == QLatin1String(kSystemStored)) return named(Kind::system);
  return AccentChoice();
}

const QList<AccentChoice>& AccentChoice::palette() {
  static const QList<AccentChoice> list = [] {
    QList<AccentChoice> l;
    for (const auto& n : kNamed) l.append(named(n.kind));
    return l;
  }();
  return list;
}

QString AccentChoice::name() const {
  if (kind_ == Kind::custom) return QStringLiteral("Custom");
  if (kind_ == Kind::system) return QLatin1String(kSystemName);
  return QLatin1String(findNamed(kind_)->name);
}

QString AccentChoice::storedValue() const {
  // Six is a minimum width: 0xFF becomes "#0000FF", while a value above 24 bits keeps all its
  // digits and so survives a round trip.
  if (kind_ == Kind::custom) return u'#' + QStringLiteral("%1").arg(custom_, 6, 16, QLatin1Char('0')).toUpper();
  if (kind_ == Kind::system) return QLatin1String(kSystemStored);
  return QLatin1String(findNamed(kind_)->stored);
}

QColor AccentChoice::color(bool dark, const QColor& systemAccent) const {
  switch (kind_) {
    case Kind::custom: {
      const QColor base = colors::fromRGB(custom_);
      return dark ? colors::blend(base, Qt::white, 0.18) : base;
    }
    case Kind::system:
      return systemAccent;
    default: {
      const Named* n = findNamed(kind_);
      return colors::fromRGB(dark ? n->dark : n->light);
    }
  }
}

namespace colors {

QColor blend(const QColor& from, const QColor& to, double fraction) {
  const QColor a = from.toRgb(), b = to.toRgb();
  auto mix = [fraction](float x, float y) { return x + (y - x) * static_cast<float>(fraction); };
  return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), a.alphaF());
}

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QColor fromRGB(std::uint32_t rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QColor composite(const QColor& over, const QColor& under) {
  const QColor a = over.toRgb(), b = under.toRgb();
  const float alpha = a.alphaF();
  auto mix = [alpha](float x, float y) { return x * alpha + y * (1 - alpha); };
  return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
}

double contrast(const QColor& color, const QColor& background) {
  auto luminance = [](const QColor& c) {
    // Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light. The
    // weights add up to 1, so white has luminance 1 and black 0, and the ratio between them is
    // 1.05 / 0.05 = 21.
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const QColor under = withAlpha(background.toRgb(), 1);
  const double drawn = luminance(composite(color, under)), base = luminance(under);
  return (std::max(drawn, base) + 0.05) / (std::min(drawn, base) + 0.05);
}

QColor deepenedUnder(const QColor& fill, const QColor& label, const QColor& veil, double ratio) {
  // The candidate is made opaque first, so the fill's own alpha has no part in the measurement.
  auto reads = [&](const QColor& candidate) {
    return contrast(label, composite(veil, withAlpha(candidate, 1))) >= ratio;
  };
  if (reads(fill)) return fill;
  // Black reads under any label light enough to need this; the search
  // keeps as much of the colour as it can.
  double low = 0, high = 1;
  for (int step = 0; step < 20; ++step) {
    const double middle = (low + high) / 2;
    (reads(blend(fill, Qt::black, middle)) ? high : low) = middle;
  }
  return blend(fill, Qt::black, high);
}

}  // namespace colors
}  // namespace quillmere
