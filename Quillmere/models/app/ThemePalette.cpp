#include "models/app/ThemePalette.h"

#include <array>

#include "models/app/AccentChoice.h"

namespace quillmere::ThemePalette {
namespace {

constexpr QColor rgba(int r, int g, int b, double a = 1) {
  return QColor(QColor::Rgb, static_cast<ushort>(a * 0xFFFF + 0.5), static_cast<ushort>(r * 0x101),
                static_cast<ushort>(g * 0x101), static_cast<ushort>(b * 0x101));
}
constexpr QColor white(double a) { return rgba(255, 255, 255, a); }
constexpr QColor black(double a) { return rgba(0, 0, 0, a); }

struct Row {
  Token token;
  const char* name;
  ColorPair colors;  // light, dark
};

// Rows follow Token's order.
const std::array<Row, kTokenCount> kRows = {{
    {Token::windowBackground, "windowBackground", {rgba(236, 236, 236), rgba(50, 50, 50)}},
    {Token::textBackground, "textBackground", {rgba(255, 255, 255), rgba(30, 30, 30)}},
    {Token::separator, "separator", {black(0.10), white(0.10)}},
    {Token::primaryText, "primaryText", {black(0.85), white(0.85)}},
    // Darker than the platform's own (1.8:1): hints are read, at about 4:1.
    {Token::placeholder, "placeholder", {black(0.5), white(0.45)}},
    {Token::danger, "danger", {rgba(255, 59, 48), rgba(255, 69, 58)}},
    {Token::secondaryText, "secondaryText", {rgba(60, 60, 67, 0.86), rgba(235, 235, 245, 0.78)}},
    {Token::tertiaryText, "tertiaryText", {rgba(110, 110, 115), rgba(152, 152, 157)}},
    {Token::hoverFill, "hoverFill", {black(0.045), white(0.07)}},
    {Token::subtleFill, "subtleFill", {black(0.04), white(0.06)}},
    {Token::strongFill, "strongFill", {black(0.06), white(0.10)}},
    {Token::hairline, "hairline", {black(0.06), white(0.06)}},
    {Token::border, "border", {black(0.16), white(0.18)}},
    {Token::ink, "ink", {rgba(29, 29, 31), rgba(245, 245, 247)}},
    {Token::onInk, "onInk", {white(1), rgba(29, 29, 31)}},
    {Token::star, "star", {rgba(224, 168, 0), rgba(250, 204, 21)}},
    {Token::success, "success", {rgba(31, 138, 71), rgba(74, 222, 128)}},
    {Token::warning, "warning", {rgba(180, 83, 9), rgba(251, 191, 36)}},
}};

// Light, dark as 0xRRGGBB.
constexpr std::array<std::array<std::uint32_t, 2>, 8> kAccountColors = {{
    {0x0A84FF, 0x409CFF},
    {0x30A46C, 0x4CC38A},
    {0x8E4EC6, 0xAB7AE0},
    {0xD6409F, 0xE66BB8},
    {0x0E9AA7, 0x3CC4CF},
    {0xB8860B, 0xE0B23A},
    {0x5B6B7F, 0x8E9BAD},
    {0xC2410C, 0xF07B47},
}};

struct Folder {
  const char* name;
  std::uint32_t light;
  std::uint32_t dark;
};
constexpr std::array<Folder, 9> kFolderColors = {{
    {"blue", 0x007AFF, 0x0A84FF},
    {"purple", 0xAF52DE, 0xBF5AF2},
    {"pink", 0xFF2D55, 0xFF375F},
    {"red", 0xFF3B30, 0xFF453A},
    {"orange", 0xFF9500, 0xFF9F0A},
    {"yellow", 0xFFCC00, 0xFFD60A},
    {"green", 0x28CD41, 0x32D74B},
    {"teal", 0x59ADC4, 0x6AC4DC},
    {"gray", 0x8E8E93, 0x98989D},
}};

}  // namespace

ColorPair pair(Token token) { return kRows[static_cast<std::size_t>(token)].colors; }

const char* name(Token token) { return kRows[static_cast<std::size_t>(token)].name; }

ColorPair accountColor(std::int64_t colorIndex) {
  const auto& row = kAccountColors[static_cast<std::size_t>(colorIndex & 7)];
  return {colors::fromRGB(row[0]), colors::fromRGB(row[1])};
}

std::optional<ColorPair> folderColor(const QString& name) {
  for (const auto& f : kFolderColors)
    if (name == QLatin1String(f.name)) return ColorPair{colors::fromRGB(f.light), colors::fromRGB(f.dark)};
  return std::nullopt;
}

}  // namespace quillmere::ThemePalette
