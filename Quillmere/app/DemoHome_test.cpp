// The demo's stand-in homes: every folder Quillmere and the libraries keep
// files in points into one private folder for as long as the demo runs.
#include "app/DemoHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "agent/AgentKind.h"
#include "platform/Paths.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

TEST(DemoHome, EveryHomeIsAPrivateFolderOfItsOwnUntilItEnds) {
  testing::ScopedHome home;
  ::setenv("XDG_STATE_HOME", (home.home() / "state").c_str(), 1);
  std::filesystem::path folder;
  {
    std::optional<DemoHome> made;
    {
      testing::ScopedUmask looseUmask(022);
      made.emplace();
    }
    DemoHome& demo = *made;
    folder = demo.folder();
    for (const char* below : {"", "config", "data", "cache", "state"}) {
      EXPECT_EQ(testing::fileMode(folder / below), 0700) << below;
    }
    EXPECT_FALSE(isInside(folder, home.home()));
    // The agents' files and Downloads hang from HOME.
    for (const auto& path : {Paths::settingsFile(), Paths::applicationSupport(), Paths::mailDatabase(),
                             Paths::caches(), Paths::configHome() / "autostart",
                             std::filesystem::path(std::getenv("XDG_STATE_HOME")), Paths::home(), Paths::downloads(),
                             AgentEnvironment::standard().home}) {
      SCOPED_TRACE(path);
      EXPECT_TRUE(isInside(path, folder));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(Paths::settingsFile(), home.home() / ".config/Quillmere/settings.json");
  EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), nullptr);
  EXPECT_EQ(std::filesystem::path(std::getenv("XDG_STATE_HOME")), home.home() / "state");
  EXPECT_EQ(Paths::home(), home.home());
  ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace quillmere
