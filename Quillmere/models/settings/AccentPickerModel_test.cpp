/*
 * Checks the accent picker and the custom colour button against a real store and settings file in
 * a temporary directory, with a fake panel in place of the desktop's. The fixture points both
 * models at its own store, so a pick can be followed from select or the panel through the store to
 * the settings and back to the picker's signals. Two counts are kept apart: saves follows the
 * store's didChange, while local counters follow the picker's own signals. Colour rounding and
 * unusable stored values are tested without the fixture.
 */
#include "models/settings/AccentPickerModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QVariantMap>

#include "models/settings/ColorPanel.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using Kind = AccentChoice::Kind;

// The names of the swatches the picker shows selected.
QStringList selectedSwatches(const AccentPickerModel& picker) {
  // A list rather than one name, so that a test also notices no selected swatch or two at once.
  QStringList names;
  for (const QVariant& swatch : picker.swatches())
    if (swatch.toMap().value("stored").toString() == picker.selected()) names.append(swatch.toMap().value("name").toString());
  return names;
}

// A colour panel the test points at colours in.
class FakeColorPanel : public ColorPanel {
 public:
  // Records the colour without sending colorChanged. Since shown starts as an invalid QColor, a
  // valid one proves that setColor was called.
  void setColor(const QColor& color) override { shown = color; }
  void bringToFront() override { ++fronts; }
  void pointAt(const QColor& color) { Q_EMIT colorChanged(color); }

  QColor shown;
  int fronts = 0;
};

class AccentPickerTest : public ::testing::Test {
 protected:
  AccentPickerTest() {
    // The constructor has already taken the shared store; this replaces it, so that the tests read
    // and write their own settings.
    picker.setStore(&store);
    button = std::make_unique<CustomAccentButtonModel>();
    button->setStore(&store);
    button->setPanel(&panel);
    QObject::connect(&store, &AccentStore::didChange, [this] { ++saves; });
  }

  // The order of these members matters. The store uses settings and settings uses a file in dir,
  // so each is declared after what it needs and destroyed before it.
  testing::TempDir dir;
  Settings settings{dir / "settings.json"};
  AccentStore store{settings};
  AccentPickerModel picker;
  FakeColorPanel panel;
  std::unique_ptr<CustomAccentButtonModel> button;
  int saves = 0;
};

TEST(AccentChoiceComponents, RoundHalvesAwayFromZeroAndClamp) {
  struct Case {
    double red, green, blue;
    std::optional<std::uint32_t> rgb;
  };
  // Each component is multiplied by 255, rounded and clamped: 2.5 / 255 gives 2.5 and so 3, while
  // 2.4999 / 255 stays at 2. Infinity clamps to 255 like other large values, but NaN has no place
  // in the range and gives no choice.
  const Case cases[] = {
      {1, 0, 0, 0xFF0000},
      {0, 1, 0, 0x00FF00},
      {0.5, 0.5, 0.5, 0x808080},                  // 127.5 rounds up
      {1.5 / 255, 0.49 / 255, 254.5 / 255, 0x0200FF},
      {2.5 / 255, 0.5 / 255, 253.5 / 255, 0x0301FE},  // not to the even neighbour
      {2.4999 / 255, 0, 0, 0x020000},
      {-0.2, 1.7, 0.25, 0x00FF40},                // 63.75 rounds to 64
      {-1e9, 1e9, 0, 0x00FF00},
      {std::nan(""), 0, 0, std::nullopt},
      {0, 0, INFINITY, 0x0000FF},
  };
  for (const auto& c : cases) {
    auto choice = AccentChoice::customFromComponents(c.red, c.green, c.blue);
    // Stops the test on a mismatch, since the lines below read both optionals. Where both are
    // empty, the NaN case, the loop moves on.
    ASSERT_EQ(choice.has_value(), c.rgb.has_value()) << c.red << " " << c.green << " " << c.blue;
    if (!choice) continue;
    EXPECT_EQ(choice->kind(), Kind::custom);
    EXPECT_EQ(choice->customValue(), *c.rgb) << c.red << " " << c.green << " " << c.blue;
  }
  // Colours of other specs are taken in sRGB; one that is no colour is none.
  EXPECT_EQ(AccentChoice::customFromColor(QColor::fromHsvF(0, 1, 1))->customValue(), 0xFF0000u);
  // fromRgbF keeps components outside 0 to 1 in Qt's extended RGB form, so the clamping is left to
  // customFromColor: 1.2 becomes FF, -0.1 becomes 00 and 0.5 becomes 80.
  EXPECT_EQ(AccentChoice::customFromColor(QColor::fromRgbF(1.2f, -0.1f, 0.5f))->customValue(), 0xFF0080u);
  EXPECT_FALSE(AccentChoice::customFromColor(QColor()));
}

TEST_F(AccentPickerTest, SwatchesInOrderWithTheCurrentChoiceMarked) {
  const QVariantList swatches = picker.swatches();
  QStringList names;
  for (const QVariant& swatch : swatches) names.append(swatch.toMap().value("name").toString());
  EXPECT_EQ(names, QStringList({"Ember", "Blue", "Purple", "Pink", "Red", "Orange", "Yellow", "Green", "Teal",
                                "Graphite", "Same as my computer"}));
  EXPECT_EQ(selectedSwatches(picker), QStringList{"Ember"});
  EXPECT_EQ(picker.name(), "Ember");
  // Named swatches show their light colour in either appearance.
  EXPECT_EQ(swatches[1].toMap().value("fill").value<QColor>(), AccentChoice::named(Kind::blue).color(false, QColor()));

  // The stored form is a fixed key and differs from the name shown, "Same as my computer".
  // Selection compares stored forms, so the name plays no part in it.
  picker.select("same-as-my-mac");
  EXPECT_EQ(settings.string(AccentStore::kKey), "same-as-my-mac");
  EXPECT_EQ(selectedSwatches(picker), QStringList{"Same as my computer"});
  EXPECT_TRUE(picker.swatches()[10].toMap().value("isSystem").toBool());
  EXPECT_EQ(picker.swatches()[10].toMap().value("ring").value<QColor>(), store.systemAccent());
  EXPECT_EQ(picker.name(), "Same as my computer");
  EXPECT_FALSE(picker.isCustom());
}

TEST(AccentPickerBadInput, StoredValuesOfTheWrongKindShowEmberAndStayUntilAChoice) {
  // A number, an array and an object are not strings at all; the two long strings are of the right
  // type but match neither a named choice nor a colour.
  const nlohmann::json stored[] = {12, nlohmann::json::array({"teal"}), std::string(100, 't'),
                                   "#" + std::string(99, 'F'), nlohmann::json::object({{"teal", true}})};
  for (const auto& value : stored) {
    // A new directory each round keeps the "blue" saved at the end of one round out of the next.
    testing::TempDir dir;
    Settings settings{dir / "settings.json"};
    settings.set(AccentStore::kKey, value);
    AccentStore store{settings};
    AccentPickerModel picker;
    picker.setStore(&store);
    EXPECT_EQ(picker.name(), "Ember") << value.dump();
    EXPECT_EQ(selectedSwatches(picker), QStringList{"Ember"}) << value.dump();
    // Reading falls back to Ember without writing it, so the odd value is still in the settings
    // until select replaces it.
    EXPECT_EQ(settings.value(AccentStore::kKey), value);
    picker.select("blue");
    EXPECT_EQ(settings.value(AccentStore::kKey), "blue");
  }
}

TEST_F(AccentPickerTest, PressingTheSelectedSwatchSavesAgain) {
  int changes = 0;
  QObject::connect(&picker, &AccentPickerModel::changed, [&] { ++changes; });
  picker.select("teal");
  picker.select("teal");
  // The second press saves again although the choice is the same, but the picker has nothing new
  // to show and sends changed once.
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(settings.string(AccentStore::kKey), "teal");
}

// The swatches are drawn from the list: a new choice must leave it as it is
// (only the selection moves), the desktop's accent changes the system swatch.
TEST_F(AccentPickerTest, ANewChoiceKeepsTheSwatchesTheDesktopsAccentChangesThem) {
  int lists = 0;
  QObject::connect(&picker, &AccentPickerModel::swatchesChanged, [&] { ++lists; });
  // Kept from before a named, a custom and the system choice are made in turn, to show that none
  // of them alters the list's contents either.
  const QVariantList before = picker.swatches();
  picker.select("teal");
  store.setChoice(AccentChoice::custom(0x123456));
  picker.select("same-as-my-mac");
  EXPECT_EQ(lists, 0);
  EXPECT_EQ(picker.swatches(), before);

  // The system choice is current at this point, so its fill changes while its stored form, and
  // with it the selection, stays.
  store.setSystemAccent(QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(picker.swatches()[10].toMap().value("fill").value<QColor>(), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(selectedSwatches(picker), QStringList{"Same as my computer"});
}

TEST_F(AccentPickerTest, APanelColourBecomesTheCustomChoice) {
  button->openPanel();
  EXPECT_EQ(panel.fronts, 1);
  EXPECT_FALSE(panel.shown.isValid());  // not custom: the panel keeps its colour
  panel.pointAt(QColor(255, 0, 0));
  EXPECT_EQ(settings.string(AccentStore::kKey), "#FF0000");
  EXPECT_TRUE(picker.isCustom());
  EXPECT_EQ(picker.customColor(), QColor(255, 0, 0));
  EXPECT_EQ(picker.name(), "Custom");
  EXPECT_EQ(selectedSwatches(picker), QStringList());

  // Opening again shows the custom colour in the panel.
  store.setChoice(AccentChoice::custom(0x3B8BFF));
  button->openPanel();
  EXPECT_EQ(panel.shown, QColor(0x3B, 0x8B, 0xFF));
  panel.pointAt(QColor());  // not a colour: nothing
  EXPECT_EQ(settings.string(AccentStore::kKey), "#3B8BFF");
}

TEST_F(AccentPickerTest, PressedTwiceTheButtonListensOnce) {
  button->openPanel();
  button->openPanel();
  EXPECT_EQ(panel.fronts, 2);
  // Counts from here, so that the one colour below must give exactly one save; a second connection
  // would make it two.
  saves = 0;
  panel.pointAt(QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(saves, 1);
}

TEST_F(AccentPickerTest, AfterTheButtonWentAwayThePanelChangesNothing) {
  button->openPanel();
  button->stopListening();
  EXPECT_FALSE(button->isListening());
  panel.pointAt(QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(store.choice(), AccentChoice());

  // Pressed again, it listens again; destroyed, it stops.
  button->openPanel();
  EXPECT_TRUE(button->isListening());
  // The button is held by pointer so that it can go before the panel, which then sends a colour
  // with nobody listening.
  button.reset();
  panel.pointAt(QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(store.choice(), AccentChoice());
  // Covers both colours above, the one after stopListening and the one after destruction.
  EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace quillmere
