/*
 * Checks that settings in a JSON file keep their types, are visible to other instances on the same
 * file, and survive malformed content and parallel updates. Further tests cover the modes of the
 * settings folder and file, and how Paths chooses its locations from the XDG variables, HOME or
 * the user's entry in the password database. Tests of the standard locations first set up a
 * ScopedHome, the others name a file in a temporary folder.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/Paths.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

TEST(SettingsTest, TypesStayApart) {
  testing::TempDir dir;
  Settings settings(dir / "Quillmere/settings.json");
  settings.set("flag", true);
  settings.set("count", 8);
  settings.set("name", "ember");
  settings.set("list", nlohmann::json::array({"a", "b"}));
  settings.set("map", {{"k", "v"}});

  EXPECT_EQ(settings.boolean("flag"), true);
  // A value of another type reads as absent and is not converted: true does not become 1, nor 8
  // true.
  EXPECT_EQ(settings.number("flag"), std::nullopt);
  EXPECT_EQ(settings.number("count"), 8.0);
  EXPECT_EQ(settings.boolean("count"), std::nullopt);
  EXPECT_EQ(settings.string("name"), "ember");
  EXPECT_EQ(settings.stringList("list"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(settings.value("map")["k"], "v");
  EXPECT_EQ(settings.string("missing", "fallback"), "fallback");

  settings.remove("name");
  EXPECT_EQ(settings.string("name"), std::nullopt);
}

TEST(SettingsTest, ReadsSeeWritesFromAnotherInstance) {
  testing::TempDir dir;
  Settings writer(dir / "settings.json");
  Settings reader(dir / "settings.json");
  // Reading before the first write matters: a reader that kept what it saw here would fail the
  // expectations that follow.
  EXPECT_EQ(reader.boolean("mcpEnabled"), std::nullopt);
  writer.set("mcpEnabled", true);
  EXPECT_EQ(reader.boolean("mcpEnabled"), true);
  writer.set("mcpEnabled", false);
  EXPECT_EQ(reader.boolean("mcpEnabled"), false);
}

TEST(SettingsTest, MalformedFileReadsEmptyAndIsKeptAside) {
  testing::TempDir dir;
  auto file = dir / "settings.json";
  std::ofstream(file) << "{ not json";
  Settings settings(file);
  EXPECT_TRUE(settings.all().empty());
  // The first write puts a valid file in place of the malformed one, whose text must then be found
  // unchanged beside it.
  settings.set("a", 1);
  EXPECT_EQ(settings.number("a"), 1.0);
  std::ifstream aside(dir / "settings.json.malformed");
  std::string kept((std::istreambuf_iterator<char>(aside)), {});
  EXPECT_EQ(kept, "{ not json");
}

TEST(SettingsTest, ConcurrentUpdatesLoseNoEntry) {
  testing::TempDir dir;
  Settings settings(dir / "settings.json");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is copied because the loop goes on changing it; what is captured by reference lives until
    // the threads are joined.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // Each round makes its own Settings, so reading, changing and writing back must be
        // exclusive across instances, not just within one object.
        Settings(dir / "settings.json").update("entries", [&](nlohmann::json list) {
          if (!list.is_array()) list = nlohmann::json::array();
          list.push_back(std::to_string(t) + "|" + std::to_string(i));
          return list;
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // 8 threads add 20 entries each, which makes 160; two updates that started from the same list
  // would leave fewer.
  EXPECT_EQ(settings.stringList("entries")->size(), 160u);
}

TEST(SettingsTest, TheConfigFolderIsTheUsersAlone) {
  using testing::fileMode;
  // This mask alone would still let group and others read new files, so the modes below show that
  // access is narrowed explicitly.
  testing::ScopedUmask umask(022);
  testing::ScopedHome home;
  Settings::standard().set("mcpEnabled", true);
  EXPECT_EQ(fileMode(home.home() / ".config"), 0700);
  EXPECT_EQ(fileMode(Paths::settingsFile().parent_path()), 0700);
  EXPECT_EQ(fileMode(Paths::settingsFile()), 0600);

  // Loosens a folder that already exists; the next write must tighten it again.
  std::filesystem::permissions(Paths::settingsFile().parent_path(), std::filesystem::perms(0755));
  Settings::standard().set("mcpEnabled", false);
  EXPECT_EQ(fileMode(Paths::settingsFile().parent_path()), 0700);
}

TEST(PathsTest, FollowXDGAndFallBackFromHome) {
  testing::ScopedHome home;
  EXPECT_EQ(Paths::mailDatabase(), home.home() / ".local/share/Quillmere/mail.sqlite");
  EXPECT_EQ(Paths::settingsFile(), home.home() / ".config/Quillmere/settings.json");
  EXPECT_EQ(Paths::caches(), home.home() / ".cache/Quillmere");
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  // A relative path is ignored, so the settings file stays under the home folder while the
  // absolute data path is followed.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(Paths::mailDatabase(), std::filesystem::path("/xdg/data/Quillmere/mail.sqlite"));
  EXPECT_EQ(Paths::settingsFile(), home.home() / ".config/Quillmere/settings.json");
}

TEST(PathsTest, WithoutHomeUsesThePasswordDatabase) {
  testing::ScopedHome home;
  unsetenv("HOME");
  // The real home depends on the user running the test, so only its presence is checked.
  EXPECT_FALSE(Paths::home().empty());
  EXPECT_TRUE(Paths::mailDatabase().is_absolute());
}

}  // namespace
}  // namespace quillmere
