/*
 * Checks the settings readers and the autostart switch against real files: the tests write a file
 * under a temporary home, or leave it out, and compare what the readers then return. A table
 * covers stored values of right and wrong types; separate tests cover broken JSON, a value changed
 * between two reads, and the autostart entry with its failure text. The ScopedHome comes first in
 * each case, because the paths used after it must lie inside that home.
 */
#include "models/app/Preferences.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "desktop/Autostart.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using nlohmann::json;

// One row of the table: what is stored, and what six readers must then return. All six are checked
// for every row, so a key the row leaves out must read as its default.
struct Reading {
  const char* name;
  json stored;  // the whole settings object; null: no file
  bool archiveUsedCodes, showDockBadge, notificationsEnabled;
  Preferences::Appearance appearance;
  Preferences::MarkReadMode markReadMode;
  Preferences::Density density;
};

TEST(Preferences, ReadsStoredValuesAndFallsBackOnAnythingElse) {
  using A = Preferences::Appearance;
  using M = Preferences::MarkReadMode;
  using D = Preferences::Density;
  // The three Booleans default to true, so only an expected false proves that a stored value was
  // used: 0 and 0.0 must turn their settings off, while the text "false" must leave the default
  // true.
  const Reading cases[] = {
      {"no settings at all", nullptr, true, true, true, A::system, M::immediately, D::comfortable},
      {"empty object", json::object(), true, true, true, A::system, M::immediately, D::comfortable},
      {"Booleans false",
       {{"archiveUsedCodes", false}, {"showDockBadge", false}, {"notificationsEnabled", false}},
       false, false, false, A::system, M::immediately, D::comfortable},
      {"numbers count as Booleans",
       {{"archiveUsedCodes", 0}, {"showDockBadge", 1}, {"notificationsEnabled", 0.0}},
       false, true, false, A::system, M::immediately, D::comfortable},
      {"texts never do",
       {{"archiveUsedCodes", "false"}, {"showDockBadge", "false"}, {"notificationsEnabled", "0"}},
       true, true, true, A::system, M::immediately, D::comfortable},
      {"lists and objects neither",
       {{"archiveUsedCodes", json::array({false})}, {"showDockBadge", json::object()}},
       true, true, true, A::system, M::immediately, D::comfortable},
      {"known texts",
       {{"appearance", "dark"}, {"markReadMode", "afterDelay"}, {"listDensity", "compact"}},
       true, true, true, A::dark, M::afterDelay, D::compact},
      {"light and manually", {{"appearance", "light"}, {"markReadMode", "manually"}},
       true, true, true, A::light, M::manually, D::comfortable},
      {"texts match exactly",
       {{"appearance", "Dark"}, {"markReadMode", "after delay"}, {"listDensity", " compact"}},
       true, true, true, A::system, M::immediately, D::comfortable},
      {"texts of another type", {{"appearance", true}, {"markReadMode", 2}, {"listDensity", nullptr}},
       true, true, true, A::system, M::immediately, D::comfortable},
  };
  for (const auto& c : cases) {
    // The checks below are shared by all rows, so the trace tells which row failed.
    SCOPED_TRACE(c.name);
    // Made anew for each row, so that no row reads the file an earlier one wrote.
    testing::ScopedHome home;
    if (!c.stored.is_null()) {
      // An output stream creates the file but not the folders above it.
      std::filesystem::create_directories(Paths::settingsFile().parent_path());
      // The stream is a temporary, flushed and closed at the end of this statement, before the
      // first reader opens the file.
      std::ofstream(Paths::settingsFile()) << c.stored.dump();
    }
    EXPECT_EQ(Preferences::archiveUsedCodes(), c.archiveUsedCodes);
    EXPECT_EQ(Preferences::showDockBadge(), c.showDockBadge);
    EXPECT_EQ(Preferences::notificationsEnabled(), c.notificationsEnabled);
    EXPECT_EQ(Preferences::appearance(), c.appearance);
    EXPECT_EQ(Preferences::markReadMode(), c.markReadMode);
    EXPECT_EQ(Preferences::density(), c.density);
  }
}

TEST(Preferences, AFileThatIsNotJSONGivesTheDefaults) {
  testing::ScopedHome home;
  std::filesystem::create_directories(Paths::settingsFile().parent_path());
  // The object is cut off after a readable false. Expecting true shows that nothing is salvaged
  // from a file that does not parse as a whole.
  std::ofstream(Paths::settingsFile()) << "{\"showDockBadge\": false,";
  EXPECT_TRUE(Preferences::showDockBadge());
  EXPECT_EQ(Preferences::appearance(), Preferences::Appearance::system);
}

TEST(Preferences, EveryReadSeesTheFileAsItIsNow) {
  testing::ScopedHome home;
  Settings settings = Settings::standard();
  EXPECT_EQ(Preferences::markReadMode(), Preferences::MarkReadMode::immediately);
  // The reader has already run once here; a value cached by that read would fail the check below.
  settings.set("markReadMode", "manually");
  EXPECT_EQ(Preferences::markReadMode(), Preferences::MarkReadMode::manually);
}

TEST(Preferences, LaunchAtLoginAddsAndRemovesTheAutostartEntry) {
  testing::ScopedHome home;
  // Without an entry at the start, the true below can only come from turning the switch on.
  EXPECT_FALSE(Preferences::launchesAtLogin());
  EXPECT_EQ(Preferences::setLaunchAtLogin(true), std::nullopt);
  EXPECT_TRUE(Preferences::launchesAtLogin());
  EXPECT_EQ(Autostart::entryFile(), home.home() / ".config/autostart/org.quillmere.Quillmere.desktop");
  EXPECT_EQ(Preferences::setLaunchAtLogin(false), std::nullopt);
  EXPECT_FALSE(Preferences::launchesAtLogin());
  EXPECT_EQ(Preferences::setLaunchAtLogin(false), std::nullopt);  // already off
}

TEST(Preferences, AnUnwritableAutostartFolderGivesTheFailureText) {
  testing::ScopedHome home;
  // A file where the folder should be stops even a privileged user.
  std::filesystem::create_directories(Paths::configHome());
  std::ofstream(Paths::configHome() / "autostart") << "not a folder";
  auto failure = Preferences::setLaunchAtLogin(true);
  // Stops the test when there is no text, since the next check dereferences the optional.
  ASSERT_TRUE(failure);
  // What stopped it in words, not the system's "Not a directory".
  EXPECT_EQ(*failure,
            "This computer didn't allow this (a file stands where the autostart folder should be). You can add "
            "Quillmere to the startup applications in your desktop's settings.");
  // After a failed attempt the switch must still show off.
  EXPECT_FALSE(Preferences::launchesAtLogin());
}

}  // namespace
}  // namespace quillmere
