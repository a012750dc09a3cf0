// The demo's stand-in homes: every folder Quillmere and the libraries keep
// files in points into one private folder for as long as the demo runs.
#include "app/DemoHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "agent/AgentKind.h"
#include "platform/Paths.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

// Compares the paths as text, without touching the disk. For the folder /tmp/d, /tmp/d/config
// gives "config" and is inside, /tmp/e gives "../e" and is not; the folder itself gives "." and
// counts as inside.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

TEST(DemoHome, EveryHomeIsAPrivateFolderOfItsOwnUntilItEnds) {
  testing::ScopedHome home;
  ::setenv("XDG_STATE_HOME", (home.home() / "state").c_str(), 1);
  std::filesystem::path folder;
  {
    // Held in an optional so that the demo is made under the loose umask below but outlives that
    // scope.
    std::optional<DemoHome> made;
    {
      // Under 022 a plainly created folder would come out as 0755, so finding 0700 shows that the
      // privacy does not depend on the user's umask.
      testing::ScopedUmask looseUmask(022);
      made.emplace();
    }
    DemoHome& demo = *made;
    folder = demo.folder();
    for (const char* below : {"", "config", "data", "cache", "state"}) {
      // The empty name checks the demo's folder itself.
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
  // The demo ended with the scope above. XDG_STATE_HOME had a value before it and XDG_CONFIG_HOME
  // had none, so the checks below cover both ways back: setting the old value and unsetting the
  // variable.
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(Paths::settingsFile(), home.home() / ".config/Quillmere/settings.json");
  EXPECT_EQ(std::getenv("XDG_CONFIG_HOME"), nullptr);
  EXPECT_EQ(std::filesystem::path(std::getenv("XDG_STATE_HOME")), home.home() / "state");
  EXPECT_EQ(Paths::home(), home.home());
  ::unsetenv("XDG_STATE_HOME");
}

// A demo ended by a signal leaves its folder; the next start removes it,
// and nothing a running demo holds nor anything else in the temporary
// directory.
TEST(DemoHome, LeftoversOfEndedDemosAreRemoved) {
  testing::ScopedHome home;
  testing::TempDir temporary("quillmere-demo-tmp");
  const char* savedTemporary = std::getenv("TMPDIR");
  // Copied, since the setenv that follows may invalidate the pointer getenv returned.
  const std::optional<std::string> previous = savedTemporary ? std::optional<std::string>(savedTemporary) : std::nullopt;
  ::setenv("TMPDIR", temporary.path().c_str(), 1);

  // Six characters after the prefix, as mkdtemp fills in, and nobody holds its lock: the one entry
  // here that must go at the first sweep.
  std::filesystem::create_directories(temporary / "quillmere-demo-Ended1/home/.config/Quillmere");
  std::ofstream(temporary / "quillmere-demo-Ended1/home/.config/Quillmere/settings.json") << "{}";
  std::filesystem::create_directories(temporary / "quillmere-demo-Held01/data");
  // A flock lock belongs to the open file description, so the sweep's own open of this folder is
  // refused the lock even within one process.
  int held = ::open((temporary / "quillmere-demo-Held01").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // as another process's running demo does
  std::filesystem::create_directories(temporary / "outside");
  std::filesystem::create_directory_symlink(temporary / "outside", temporary / "quillmere-demo-Link01");
  std::ofstream(temporary / "quillmere-demo-File01") << "not a folder";
  // Seven characters after the prefix, one too many for a demo's folder.
  std::filesystem::create_directories(temporary / "quillmere-demo-Longer1");
  std::filesystem::create_directories(temporary / "quillmere-other-Abc123");
  {
    DemoHome running;
    DemoHome::removeLeftovers();
    EXPECT_TRUE(std::filesystem::is_directory(running.folder() / "config"));
    EXPECT_FALSE(std::filesystem::exists(temporary / "quillmere-demo-Ended1"));
    for (const char* kept : {"quillmere-demo-Held01/data", "quillmere-demo-Link01", "quillmere-demo-File01",
                             "quillmere-demo-Longer1", "quillmere-other-Abc123", "outside"}) {
      // symlink_status does not follow the link, so this checks that the link itself was kept.
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(temporary / kept))) << kept;
    }
  }
  ::close(held);
  // Closing the descriptor released the lock, as the end of a process would, so the same folder is
  // now a leftover.
  DemoHome::removeLeftovers();
  EXPECT_FALSE(std::filesystem::exists(temporary / "quillmere-demo-Held01"));
  EXPECT_TRUE(std::filesystem::exists(temporary / "outside"));
  if (previous) {
    ::setenv("TMPDIR", previous->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace quillmere
