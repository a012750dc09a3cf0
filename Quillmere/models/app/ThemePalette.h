#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace quillmere {

// Semantic colour roles. A toast carries one as data; status lines draw with it.
namespace ToneKind {
Q_NAMESPACE
enum class Tone { neutral, accent, success, warning, danger };
Q_ENUM_NS(Tone)
}  // namespace ToneKind
using Tone = ToneKind::Tone;

// A colour with its light and dark values, resolved for the appearance drawn.
struct ColorPair {
  QColor light;
  QColor dark;
  QColor resolve(bool isDark) const { return isDark ? dark : light; }
};

// The fixed colour vocabulary every view draws with. The platform colours of
// the original design (window and text backgrounds, separator, label,
// placeholder, red and the folder colours) are fixed pairs here, since the
// desktop offers no such named colours. Any thread.
namespace ThemePalette {

enum class Token {
  windowBackground,
  textBackground,
  separator,
  primaryText,
  placeholder,
  danger,
  secondaryText,
  tertiaryText,
  hoverFill,
  subtleFill,
  strongFill,
  hairline,
  border,
  ink,
  onInk,
  star,
  success,
  warning,
};
inline constexpr int kTokenCount = static_cast<int>(Token::warning) + 1;

ColorPair pair(Token token);
// The token's name as views spell it ("primaryText").
const char* name(Token token);

// One of the eight account colours, by the low three bits of the index.
ColorPair accountColor(std::int64_t colorIndex);

// A folder colour by its stored name ("blue" ... "gray"); none for other names.
std::optional<ColorPair> folderColor(const QString& name);

}  // namespace ThemePalette
}  // namespace quillmere
