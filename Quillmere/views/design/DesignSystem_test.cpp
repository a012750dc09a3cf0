#include "views/design/DesignSystem.h"
#include "views/InstallViews.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlEngine>

#include "desktop/SystemMotion.h"
#include "models/app/Appearance.h"
#include "platform/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/FakeColorScheme.h"
#include "views/design/ControlsPalette.h"
#include "views/design/Motion.h"
#include "views/design/Theme.h"

namespace quillmere {
namespace {

class FakeMotion : public SystemMotion {
 public:
  bool prefersReducedMotion() const override { return reduced_; }
  void setReduced(bool reduced) {
    reduced_ = reduced;
    Q_EMIT changed();
  }

 private:
  bool reduced_ = false;
};

TEST(DesignSystem, FollowsTheAppearanceAndTheDesktopsMotionFromStartUp) {
  testing::ScopedHome home;
  Settings::standard().set("appearance", "system");
  testing::FakeColorScheme desktop;
  desktop.setPrefersDark(true);
  FakeMotion motion;
  motion.setReduced(true);
  Theme& theme = Theme::instance();
  theme.setDark(false);
  {
    Appearance appearance(&desktop);
    connectDesignSystem(appearance, motion);
    EXPECT_TRUE(theme.dark());  // taken at once, before any window
    EXPECT_TRUE(Motion::instance().reduced());

    desktop.setPrefersDark(false);
    EXPECT_FALSE(theme.dark());
    appearance.apply(Preferences::Appearance::dark);
    EXPECT_TRUE(theme.dark());
    motion.setReduced(false);
    EXPECT_FALSE(Motion::instance().reduced());
  }
  // The controller is gone: its old connection must not fire.
  desktop.setPrefersDark(true);
  theme.setDark(false);
  EXPECT_FALSE(theme.dark());
}

// Controls we draw with Qt's own parts (menus, pickers) take the theme's
// colours, and change with it: dark text on a light menu, light on dark.
TEST(DesignSystem, TheControlsPaletteFollowsTheTheme) {
  Theme& theme = Theme::instance();
  theme.setDark(false);
  QQmlEngine engine;
  installViews(engine);
  for (bool dark : {false, true, false}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    theme.setDark(dark);
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), theme.windowBackground());
    EXPECT_EQ(palette.color(QPalette::WindowText), theme.primaryText());
    EXPECT_EQ(palette.color(QPalette::ButtonText), theme.primaryText());
    EXPECT_EQ(palette.color(QPalette::Base), theme.textBackground());
    EXPECT_EQ(palette.color(QPalette::Highlight), theme.accent());
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::WindowText), theme.tertiaryText());
    EXPECT_EQ(palette, controlsPalette(theme));
  }
}

// Following the desktop's accent reads the desktop's highlight, never the one
// the controls palette set from the accent chosen before.
TEST(DesignSystem, TheSystemAccentIsTheDesktopsHighlight) {
  Theme& theme = Theme::instance();
  QQmlEngine engine;
  installViews(engine);
  AccentStore& store = AccentStore::shared();
  const AccentChoice before = store.choice();
  const AccentChoice red = AccentChoice::named(AccentChoice::Kind::red);
  store.setChoice(red);
  EXPECT_EQ(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight), theme.accent());

  store.setChoice(AccentChoice::named(AccentChoice::Kind::system));
  const QPalette palette = QGuiApplication::palette();
  EXPECT_FALSE(palette.isBrushSet(QPalette::Active, QPalette::Highlight));
  EXPECT_NE(theme.accent(), red.color(theme.dark(), QColor()));
  EXPECT_EQ(theme.accent(), palette.color(QPalette::Active, QPalette::Highlight));
  store.setChoice(before);
}

}  // namespace
}  // namespace quillmere
