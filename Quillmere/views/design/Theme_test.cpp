/*
 * Checks the theme's colours and signals, then the typography. The theme tests drive a private
 * accent store and theme over a settings file in a temporary directory, changing the choice, the
 * desktop accent or the appearance and reading the colours back. The typography tests use the
 * process's shared instance and depend on the fonts that the running system resolves.
 */
#include "views/design/Theme.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QMetaProperty>

#include <vector>

#include "models/app/AccentChoice.h"
#include "tests/support/TempDir.h"
#include "views/design/Typography.h"

namespace quillmere {
namespace {

using Kind = AccentChoice::Kind;

// Gives each test its own chain of objects, built in the order declared: the settings need the
// directory, the store needs the settings and the theme needs the store. Destruction runs in
// reverse, so the theme goes before the store it holds a reference to. Reordering the members
// would break both.
class ThemeTest : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  Settings settings_{dir_ / "settings.json"};
  AccentStore accent_{settings_};
  Theme theme_{accent_};
};

TEST_F(ThemeTest, SwitchingTheAppearanceChangesEveryTokenInPlace) {
  int changes = 0, accentChanges = 0;
  QObject::connect(&theme_, &Theme::colorsChanged, [&] { ++changes; });
  QObject::connect(&theme_, &Theme::accentChanged, [&] { ++accentChanges; });
  const QColor lightInk = theme_.ink(), lightText = theme_.secondaryText();
  theme_.setDark(true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(accentChanges, 1);
  EXPECT_EQ(theme_.ink(), QColor(245, 245, 247));
  EXPECT_NE(theme_.ink(), lightInk);
  EXPECT_NE(theme_.secondaryText(), lightText);
  theme_.setDark(true);  // no change, no signal
  EXPECT_EQ(changes, 1);
  theme_.setDark(false);
  EXPECT_EQ(theme_.ink(), lightInk);

  // Every token property of the QML side answers in both appearances.
  const QMetaObject* meta = theme_.metaObject();
  // Walking the meta-object picks up a newly declared colour property without a change to the
  // loop; only the count at the end has to follow.
  int colourProperties = 0;
  // Starting at propertyOffset leaves out what QObject declares, such as objectName.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    // Passes over dark, buttonHintOpacity and the toneColors list, which are not single colours.
    if (property.metaType().id() != QMetaType::QColor) continue;
    ++colourProperties;
    // Set again for each property, because the previous round left the theme dark.
    theme_.setDark(false);
    const QColor light = property.read(&theme_).value<QColor>();
    theme_.setDark(true);
    const QColor dark = property.read(&theme_).value<QColor>();
    EXPECT_TRUE(light.isValid() && dark.isValid()) << property.name();
    EXPECT_NE(light, dark) << property.name();
  }
  // The six beyond the tokens are accent, accentText, accentFill, accentSoftFill, accentButton and
  // dangerButton. A token added to the palette without a property here makes the counts differ.
  EXPECT_EQ(colourProperties, ThemePalette::kTokenCount + 6);
}

TEST_F(ThemeTest, AccentColoursFollowTheChoiceAndTheAppearance) {
  int changes = 0, fixedChanges = 0;
  QObject::connect(&theme_, &Theme::accentChanged, [&] { ++changes; });
  // An accent change leaves the bindings of the fixed tokens alone.
  QObject::connect(&theme_, &Theme::colorsChanged, [&] { ++fixedChanges; });
  accent_.setChoice(AccentChoice::named(Kind::blue));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(fixedChanges, 0);
  EXPECT_EQ(theme_.accent(), QColor(0x0A, 0x6C, 0xF5));
  EXPECT_EQ(theme_.accentFill(), QColor::fromRgbF(0x0A / 255.f, 0x6C / 255.f, 0xF5 / 255.f, 0.12f));
  // Compared with a tolerance because QColor keeps 16-bit channels: 0.09 is stored as 5898 /
  // 65535, a little under 0.09.
  EXPECT_NEAR(theme_.accentSoftFill().alphaF(), 0.09, 1e-3);
  EXPECT_EQ(theme_.accentText(), colors::blend(QColor(0x0A, 0x6C, 0xF5), Qt::black, 0.22));
  theme_.setDark(true);
  EXPECT_EQ(theme_.accent(), QColor(0x3B, 0x8B, 0xFF));
  EXPECT_NEAR(theme_.accentFill().alphaF(), 0.15, 1e-3);
  EXPECT_NEAR(theme_.accentSoftFill().alphaF(), 0.12, 1e-3);
  EXPECT_EQ(theme_.accentText(), colors::blend(QColor(0x3B, 0x8B, 0xFF), Qt::white, 0.22));

  // A custom colour in the dark is blended twice: 0.18, then 0.22 toward white.
  accent_.setChoice(AccentChoice::custom(0x204080));
  EXPECT_EQ(theme_.accentText(), colors::blend(colors::blend(QColor(0x20, 0x40, 0x80), Qt::white, 0.18), Qt::white, 0.22));

  // The desktop's accent is used unblended for text, in both appearances.
  accent_.setSystemAccent(QColor(1, 2, 3));
  accent_.setChoice(AccentChoice::named(Kind::system));
  // Choosing the system accent may emit as well, so the count is taken after it and the next check
  // measures the desktop's change alone.
  const int before = changes;
  // Reaches the theme through systemAccentChanged, which is passed on only because the choice is
  // now the system's.
  accent_.setSystemAccent(QColor(4, 5, 6));
  EXPECT_EQ(changes, before + 1);
  EXPECT_EQ(theme_.accentText(), QColor(4, 5, 6));
  theme_.setDark(false);
  EXPECT_EQ(theme_.accentText(), QColor(4, 5, 6));
}

// A filled button's white label and the key hint beside it read at 3:1 or
// better on the button, for every accent a person can choose (a custom one
// and the desktop's included) and for a destructive button, in both
// appearances; a fill that reads already keeps its colour.
TEST_F(ThemeTest, FilledButtonsKeepTheirLabelsReadable) {
  // Must match the gloss in Theme::buttonFill, or the contrast is measured on a different surface
  // from the one the fill was deepened for.
  const QColor gloss = QColor::fromRgbF(1, 1, 1, 0.1f);  // over the label's upper half
  const QColor hint = QColor::fromRgbF(1, 1, 1, static_cast<float>(Theme::buttonHintOpacity()));
  struct Case {
    QString name;
    AccentChoice choice;
    QColor systemAccent;
  };
  std::vector<Case> cases;
  for (const AccentChoice& named : AccentChoice::palette()) cases.push_back({named.name(), named, {}});
  // Includes both ends of the range: white, on which a white label could not be seen at all, and
  // black, which needs no deepening. The name pads the hex to six digits, so 0 reads as 000000.
  for (std::uint32_t custom : {0xFFFFFFu, 0xFFD60Au, 0x34C759u, 0x00C7BEu, 0x000000u, 0x8E8E93u})
    cases.push_back({QStringLiteral("custom #%1").arg(custom, 6, 16, QLatin1Char('0')), AccentChoice::custom(custom), {}});
  cases.push_back({"the desktop's pale yellow", AccentChoice::named(Kind::system), QColor(0xFF, 0xF0, 0x8A)});
  for (const Case& c : cases) {
    // Just the last case carries a desktop accent; the others hold an invalid QColor, and their
    // choice does not read it.
    if (c.systemAccent.isValid()) accent_.setSystemAccent(c.systemAccent);
    accent_.setChoice(c.choice);
    for (bool dark : {false, true}) {
      SCOPED_TRACE(c.name.toStdString() + (dark ? " dark" : " light"));
      theme_.setDark(dark);
      for (const QColor& fill : {theme_.accentButton(), theme_.dangerButton()}) {
        // The label sits on the gloss, which lightens the fill and so lowers the contrast with
        // white; the bare fill would pass too easily.
        const QColor under = colors::composite(gloss, fill);
        EXPECT_GE(colors::contrast(Qt::white, under), 3.0);
        EXPECT_GE(colors::contrast(hint, under), 3.0);
      }
      // Deepened, the accent keeps its hue.
      if (theme_.accent().hsvSaturationF() > 0.2f) {
        // Accents close to grey are left out, as their hue swings with the smallest rounding and
        // is -1 when there is none.
        EXPECT_NEAR(theme_.accentButton().hsvHueF(), theme_.accent().hsvHueF(), 0.02);
      }
    }
  }
  // The light blue reads as it is and stays; the default ember deepens.
  theme_.setDark(false);
  accent_.setChoice(AccentChoice::named(Kind::blue));
  EXPECT_EQ(theme_.accentButton(), theme_.accent());
  accent_.setChoice(AccentChoice());
  EXPECT_NE(theme_.accentButton(), theme_.accent());
  EXPECT_LT(theme_.accentButton().lightnessF(), theme_.accent().lightnessF());
}

TEST_F(ThemeTest, TonesAndAccountColours) {
  accent_.setChoice(AccentChoice::named(Kind::green));
  EXPECT_EQ(theme_.toneColor(static_cast<int>(Tone::neutral)), theme_.tertiaryText());
  EXPECT_EQ(theme_.toneColor(static_cast<int>(Tone::accent)), theme_.accent());
  EXPECT_EQ(theme_.toneColor(static_cast<int>(Tone::success)), theme_.success());
  EXPECT_EQ(theme_.toneColor(static_cast<int>(Tone::warning)), theme_.warning());
  EXPECT_EQ(theme_.toneColor(static_cast<int>(Tone::danger)), theme_.danger());
  EXPECT_EQ(theme_.toneColor(42), theme_.tertiaryText());
  // Only the low three bits count: -1 has all of them set and lands on 7, while 8 has none set and
  // lands on 0, so the checks below read the first account colour.
  EXPECT_EQ(theme_.accountColor(-1), theme_.accountColor(7));
  EXPECT_EQ(theme_.accountColor(8), QColor(0x0A, 0x84, 0xFF));
  theme_.setDark(true);
  EXPECT_EQ(theme_.accountColor(8), QColor(0x40, 0x9C, 0xFF));
  EXPECT_EQ(theme_.folderColor("nope", true), QColor(Qt::transparent));
  EXPECT_EQ(theme_.toneColors().size(), 5);
  // Index 2 is success, after neutral and accent, which pins the order that QML relies on.
  EXPECT_EQ(theme_.toneColors()[2].value<QColor>(), theme_.success());
}

TEST(TypographyTest, MetaDigitsAreTabularAndSizesAreLogicalPixels) {
  Typography& type = Typography::instance();
  EXPECT_TRUE(Typography::hasTabularDigits(type.meta())) << type.meta().family().toStdString();
  // Point sizes are turned back into pixels at 96 per inch: 15 pixels are 11.25 points, and 11.25
  // * 96 / 72 is 15 again.
  EXPECT_NEAR(type.body().pointSizeF() * 96 / 72, 15, 1e-6);
  EXPECT_NEAR(type.meta().pointSizeF() * 96 / 72, 11.5, 1e-6);
  EXPECT_EQ(type.headline().weight(), QFont::DemiBold);
  EXPECT_EQ(type.label().weight(), QFont::Medium);
  EXPECT_EQ(type.lead(), type.body());
}

// Each weight the design names is drawn in a face of that weight, not the
// nearest one (a family without semibold draws it bold).
TEST(TypographyTest, EveryTokenIsDrawnInItsOwnWeight) {
  Typography& type = Typography::instance();
  // Stops the test at once if the interface font lacks the weights, since each check below would
  // then fail because of the font and not the token.
  ASSERT_TRUE(Typography::hasDesignWeights(QFontInfo(Typography::interfaceFont()).family()))
      << QFontInfo(Typography::interfaceFont()).family().toStdString();
  struct Case {
    const char* token;
    QFont font;
    int weight;
  } cases[] = {
      {"body", type.body(), QFont::Normal},          {"label", type.label(), QFont::Medium},
      {"headline", type.headline(), QFont::DemiBold}, {"title", type.title(), QFont::DemiBold},
      {"sectionLabel", type.sectionLabel(), QFont::DemiBold},
      {"button", type.system(13, QFont::Bold), QFont::Bold},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    // QFont holds the weight asked for, while QFontInfo tells of the face that was matched, so a
    // substituted weight shows only here.
    const QFontInfo drawn(c.font);
    EXPECT_EQ(drawn.weight(), c.weight) << drawn.family().toStdString() << " " << drawn.styleName().toStdString();
  }
  EXPECT_EQ(QFontInfo(type.meta()).family(), QFontInfo(type.body()).family());
  // A family that lacks a weight has to be turned down, or the assertion at the top would prove
  // nothing.
  EXPECT_FALSE(Typography::hasDesignWeights(QStringLiteral("DejaVu Sans")));
}

}  // namespace
}  // namespace quillmere
