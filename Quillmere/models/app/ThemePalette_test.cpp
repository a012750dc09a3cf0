#include "models/app/ThemePalette.h"

#include <gtest/gtest.h>

#include "models/app/AccentChoice.h"

namespace quillmere {
namespace {

using ThemePalette::Token;

QColor rgb(int r, int g, int b, double a = 1) {
  QColor c(r, g, b);
  c.setAlphaF(static_cast<float>(a));
  return c;
}

void expectColor(const QColor& actual, const QColor& expected, const char* what) {
  EXPECT_EQ(actual.red(), expected.red()) << what;
  EXPECT_EQ(actual.green(), expected.green()) << what;
  EXPECT_EQ(actual.blue(), expected.blue()) << what;
  EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 0.002) << what;
}

TEST(ThemePaletteTest, TokenTableInBothAppearances) {
  struct Case {
    Token token;
    QColor dark;
    QColor light;
  };
  const Case cases[] = {
      {Token::secondaryText, rgb(235, 235, 245, 0.78), rgb(60, 60, 67, 0.86)},
      {Token::tertiaryText, rgb(152, 152, 157), rgb(110, 110, 115)},
      {Token::hoverFill, rgb(255, 255, 255, 0.07), rgb(0, 0, 0, 0.045)},
      {Token::subtleFill, rgb(255, 255, 255, 0.06), rgb(0, 0, 0, 0.04)},
      {Token::strongFill, rgb(255, 255, 255, 0.10), rgb(0, 0, 0, 0.06)},
      {Token::hairline, rgb(255, 255, 255, 0.06), rgb(0, 0, 0, 0.06)},
      {Token::border, rgb(255, 255, 255, 0.18), rgb(0, 0, 0, 0.16)},
      {Token::ink, rgb(245, 245, 247), rgb(29, 29, 31)},
      {Token::onInk, rgb(29, 29, 31), rgb(255, 255, 255)},
      {Token::star, rgb(250, 204, 21), rgb(224, 168, 0)},
      {Token::success, rgb(74, 222, 128), rgb(31, 138, 71)},
      {Token::warning, rgb(251, 191, 36), rgb(180, 83, 9)},
      // Stand-ins for the platform's colours.
      {Token::textBackground, rgb(30, 30, 30), rgb(255, 255, 255)},
      {Token::danger, rgb(255, 69, 58), rgb(255, 59, 48)},
  };
  for (const auto& c : cases) {
    const ColorPair p = ThemePalette::pair(c.token);
    expectColor(p.resolve(true), c.dark, ThemePalette::name(c.token));
    expectColor(p.resolve(false), c.light, ThemePalette::name(c.token));
  }
}

TEST(ThemePaletteTest, EveryTokenHasItsOwnRowWithAValueForEachAppearance) {
  for (int i = 0; i < ThemePalette::kTokenCount; ++i) {
    const auto token = static_cast<Token>(i);
    const ColorPair p = ThemePalette::pair(token);
    EXPECT_TRUE(p.light.isValid() && p.dark.isValid()) << ThemePalette::name(token);
    EXPECT_NE(p.light, p.dark) << ThemePalette::name(token);
  }
  EXPECT_STREQ(ThemePalette::name(Token::windowBackground), "windowBackground");
  EXPECT_STREQ(ThemePalette::name(Token::warning), "warning");
}

TEST(ThemePaletteTest, AccountColoursWrapBothWays) {
  expectColor(ThemePalette::accountColor(0).light, rgb(0x0A, 0x84, 0xFF), "0 light");
  expectColor(ThemePalette::accountColor(0).dark, rgb(0x40, 0x9C, 0xFF), "0 dark");
  expectColor(ThemePalette::accountColor(7).light, rgb(0xC2, 0x41, 0x0C), "7 light");
  expectColor(ThemePalette::accountColor(5).dark, rgb(0xE0, 0xB2, 0x3A), "5 dark");
  const std::int64_t pairs[][2] = {{8, 0}, {-1, 7}, {-8, 0}, {15, 7}, {INT64_MIN, 0}, {INT64_MAX, 7}, {-6, 2}};
  for (const auto& [index, same] : pairs) {
    EXPECT_EQ(ThemePalette::accountColor(index).light, ThemePalette::accountColor(same).light) << index;
    EXPECT_EQ(ThemePalette::accountColor(index).dark, ThemePalette::accountColor(same).dark) << index;
  }
}

TEST(ThemePaletteTest, FolderColoursByStoredName) {
  for (const char* name : {"blue", "purple", "pink", "red", "orange", "yellow", "green", "teal", "gray"})
    EXPECT_TRUE(ThemePalette::folderColor(name).has_value()) << name;
  EXPECT_FALSE(ThemePalette::folderColor("Blue").has_value());
  EXPECT_FALSE(ThemePalette::folderColor("").has_value());
}

// Placeholders are hints to read, at 3:1 or better on the fields' and the
// window's backgrounds, yet lighter than any text the user wrote.
TEST(ThemePaletteTest, PlaceholdersAreReadableHints) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QColor placeholder = ThemePalette::pair(Token::placeholder).resolve(dark);
    for (Token background : {Token::textBackground, Token::windowBackground}) {
      const QColor under = ThemePalette::pair(background).resolve(dark);
      EXPECT_GE(colors::contrast(placeholder, under), 3.0) << ThemePalette::name(background);
      EXPECT_LT(colors::contrast(placeholder, under), colors::contrast(ThemePalette::pair(Token::tertiaryText).resolve(dark), under))
          << ThemePalette::name(background);
    }
  }
}

}  // namespace
}  // namespace quillmere
