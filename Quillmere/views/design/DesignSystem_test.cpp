#include "views/design/DesignSystem.h"

#include <gtest/gtest.h>

#include "desktop/SystemMotion.h"
#include "models/Appearance.h"
#include "platform/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/FakeColorScheme.h"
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

}  // namespace
}  // namespace quillmere
