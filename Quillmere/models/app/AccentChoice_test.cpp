/*
 * Checks AccentChoice as the settings and the theme see it: parsing stored text, writing it back,
 * equality, and the colour for each appearance. The parsing cases pair accepted forms with near
 * misses that must fall back to ember, and the round trip then feeds storedValue() into
 * fromStoredValue().
 */
#include "models/app/AccentChoice.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

using Kind = AccentChoice::Kind;

TEST(AccentChoiceTest, ParsesStoredForms) {
  struct Case {
    const char* stored;
    AccentChoice expected;
  };
  const Case cases[] = {
      {"ember", AccentChoice::named(Kind::ember)},
      {"graphite", AccentChoice::named(Kind::graphite)},
      {"same-as-my-mac", AccentChoice::named(Kind::system)},
      {"#3b8bff", AccentChoice::custom(0x3B8BFF)},  // a custom colour, not blue
      {"#FFFFFFFF", AccentChoice::custom(0xFFFFFFFF)},
      {"#00000000FF", AccentChoice::custom(0xFF)},  // leading zeros still fit
      {"#7", AccentChoice::custom(7)},
      // Everything below is ember.
      {"Blue", {}},  // names match exactly, case included
      {"#", {}},
      {"#xyz", {}},
      {"#1FFFFFFFF", {}},  // past 32 bits
      {"#+ff", {}},
      {"# ff", {}},
      {"#0xff", {}},
      {"", {}},
      {"Same as my computer", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccentChoice::fromStoredValue(QString::fromUtf8(c.stored)), c.expected) << c.stored;
  }
}

TEST(AccentChoiceTest, StoredFormsRoundTrip) {
  EXPECT_EQ(AccentChoice::custom(0x3B8BFF).storedValue(), "#3B8BFF");
  EXPECT_EQ(AccentChoice::custom(0xFF).storedValue(), "#0000FF");
  EXPECT_EQ(AccentChoice::custom(0xFFFFFFFF).storedValue(), "#FFFFFFFF");
  EXPECT_EQ(AccentChoice::named(Kind::system).storedValue(), "same-as-my-mac");
  EXPECT_EQ(AccentChoice::named(Kind::system).name(), "Same as my computer");
  EXPECT_EQ(AccentChoice().storedValue(), "ember");

  // A copy, so appending the two kinds that the palette lacks leaves the shared static list as it
  // was.
  QList<AccentChoice> all = AccentChoice::palette();
  all << AccentChoice::named(Kind::system) << AccentChoice::custom(0x123456) << AccentChoice::custom(0xFFFFFFFF);
  for (const auto& c : all) EXPECT_EQ(AccentChoice::fromStoredValue(c.storedValue()), c) << c.storedValue().toStdString();

  ASSERT_EQ(AccentChoice::palette().size(), 10);
  EXPECT_EQ(AccentChoice::palette().front().name(), "Ember");
  EXPECT_EQ(AccentChoice::palette().back().name(), "Graphite");
}

TEST(AccentChoiceTest, EqualityComparesTheCustomNumberOnlyForCustom) {
  EXPECT_EQ(AccentChoice::custom(1), AccentChoice::custom(1));
  EXPECT_FALSE(AccentChoice::custom(1) == AccentChoice::custom(2));
  // Both sides hold the number 0 here, so only the kind tells them apart.
  EXPECT_FALSE(AccentChoice::custom(0) == AccentChoice());
}

TEST(AccentChoiceTest, ColoursByAppearance) {
  // Three different components, so a swapped channel would show.
  const QColor systemAccent(0x12, 0x34, 0x56);
  EXPECT_EQ(AccentChoice().color(false, systemAccent), QColor(0xE8, 0x64, 0x36));
  EXPECT_EQ(AccentChoice().color(true, systemAccent), QColor(0xFF, 0x7E, 0x52));
  EXPECT_EQ(AccentChoice::named(Kind::system).color(true, systemAccent), systemAccent);
  EXPECT_EQ(AccentChoice::named(Kind::system).color(false, systemAccent), systemAccent);

  // A custom colour is 18 % lighter toward white in the dark; the bits past
  // the 24 of the colour are never drawn.
  const AccentChoice custom = AccentChoice::custom(0xFF000000 | 0x006400);
  EXPECT_EQ(custom.color(false, systemAccent), QColor(0, 0x64, 0));
  const QColor dark = custom.color(true, systemAccent);
  // Red starts at 0 and goes 18 % of the way to 1. Green starts at 100 / 255, about 0.392, and
  // gains 0.18 of the remaining 0.608, which gives about 0.502. The tolerance is needed because
  // QColor stores components as 16-bit integers, in steps of about 0.000015.
  EXPECT_NEAR(dark.redF(), 0.18, 1e-4);
  EXPECT_NEAR(dark.greenF(), 100 / 255.0 + (1 - 100 / 255.0) * 0.18, 1e-4);
  EXPECT_NEAR(dark.alphaF(), 1.0, 1e-6);
}

}  // namespace
}  // namespace quillmere
