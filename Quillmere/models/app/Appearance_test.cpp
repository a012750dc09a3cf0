/*
 * Checks that the controller starts from the stored setting, follows the desktop scheme in system
 * mode, and signals real changes only, and that shared() returns the installed instance. Both
 * tests use a fake desktop.
 */
#include "models/app/Appearance.h"

#include <gtest/gtest.h>

#include "desktop/SystemColorScheme.h"
#include "platform/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/FakeColorScheme.h"

namespace quillmere {
namespace {

using Mode = Preferences::Appearance;

TEST(Appearance, StartsFromTheStoredSettingAndFollowsTheDesktopOnlyInSystemMode) {
  testing::ScopedHome home;
  Settings::standard().set("appearance", "dark");
  testing::FakeColorScheme desktop;
  Appearance appearance(&desktop);
  EXPECT_EQ(appearance.mode(), Mode::dark);
  EXPECT_TRUE(appearance.isDark());

  int darkChanges = 0, modeChanges = 0;
  QObject::connect(&appearance, &Appearance::darkChanged, [&] { ++darkChanges; });
  QObject::connect(&appearance, &Appearance::modeChanged, [&] { ++modeChanges; });
  appearance.apply(Mode::system);
  EXPECT_FALSE(appearance.isDark());
  EXPECT_EQ(appearance.modeName(), "system");
  desktop.setPrefersDark(true);
  EXPECT_TRUE(appearance.isDark());
  appearance.apply(Mode::light);
  EXPECT_FALSE(appearance.isDark());
  desktop.setPrefersDark(false);  // forced light: nothing to tell
  appearance.apply(Mode::light);
  // Entering system mode turns dark off, the desktop turns it on, forcing light turns it off:
  // three changes. The mode went dark, system, light: two. The repeated light adds none.
  EXPECT_EQ(darkChanges, 3);
  EXPECT_EQ(modeChanges, 2);
}

TEST(Appearance, TheSharedControllerIsTheInstalledOne) {
  testing::ScopedHome home;
  testing::FakeColorScheme desktop;
  desktop.setPrefersDark(true);
  Appearance appearance(&desktop);
  Appearance::installShared(&appearance);
  Appearance::shared()->apply(Mode::light);
  EXPECT_EQ(Appearance::shared(), &appearance);
  EXPECT_FALSE(appearance.isDark());
  // The controller lives on this test's stack, so shared() must not keep pointing at it
  // afterwards.
  Appearance::installShared(nullptr);
}

}  // namespace
}  // namespace quillmere
