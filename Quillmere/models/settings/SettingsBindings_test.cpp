/*
 * Checks the bindings against the code that acts on the same settings: the Preferences readers and
 * the agent server. For a range of good and malformed files, each shown value must equal what
 * those readers make of the file, and the file must stay byte for byte the same. Further tests
 * cover the table's order, what a set writes and signals, and changes that arrive through the file
 * watcher. The tests that use the standard settings run in a temporary home of their own.
 */
#include "models/settings/SettingsBindings.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "agent/MCPServer.h"
#include "models/app/Preferences.h"
#include "platform/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using nlohmann::json;
using S = BoundSetting;

// Gives enumeration texts the QString type that the bindings hold, so the two can be compared as
// variants.
QVariant text(std::string_view raw) { return QString::fromUtf8(raw.data(), qsizetype(raw.size())); }

// Whether the agent server, reading the same file, shares mail.
bool agentServerShares(const testing::ScopedHome& home) {
  // The server has no plain getter for this, so it is asked for mail and its answer is read back
  // from a file.
  const auto output = home.home() / "agent-output";
  // Truncated on each call, so an answer from an earlier call in the same home cannot be read
  // again.
  int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  {
    // The inner scope ends the server before its descriptor is closed and the answer is read.
    MCPServer server(fd, {home.home() / "no-mail.sqlite", Settings::standard()});
    // The database path leads to no real mail; what matters is whether the request is turned down
    // for lack of sharing.
    server.handle({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                   {"params", {{"name", "list_unread"}, {"arguments", json::object()}}}});
  }
  ::close(fd);
  std::stringstream answer;
  answer << std::ifstream(output).rdbuf();
  // Every answer without this phrase counts as sharing, so the check depends on the server's
  // wording and must be changed along with it.
  return answer.str().find("isn't sharing mail") == std::string::npos;
}

// What the application's own readers make of the settings file now.
QVariant readerValue(S setting, const testing::ScopedHome& home) {
  switch (setting) {
    case S::appearance: return text(rawValue(Preferences::appearance()));
    case S::markReadMode: return text(rawValue(Preferences::markReadMode()));
    case S::defaultSendAccount: return QString::fromStdString(Preferences::defaultSendAccount());
    case S::showMenuBarItem: return Preferences::showMenuBarItem();
    case S::listDensity: return text(rawValue(Preferences::density()));
    case S::archiveUsedCodes: return Preferences::archiveUsedCodes();
    case S::mcpEnabled: return agentServerShares(home);
    case S::notificationsEnabled: return Preferences::notificationsEnabled();
    case S::notifyPeopleOnly: return Preferences::notifyPeopleOnly();
    case S::showDockBadge: return Preferences::showDockBadge();
    case S::lookUpSenderPictures: return Preferences::lookUpSenderPictures();
  }
  // Reached only for a value outside the enumeration; the switch has a case for each enumerator.
  return {};
}

std::string fileBytes(const std::filesystem::path& file) {
  std::stringstream bytes;
  bytes << std::ifstream(file).rdbuf();
  return bytes.str();
}

TEST(SettingsBindings, TheTableIsInPropertyOrderWithThePanesDefaults) {
  // Written out by hand rather than taken from the table, so a changed default or a moved row
  // shows up here.
  const std::pair<const char*, QVariant> expected[] = {
      {"appearance", "system"}, {"markReadMode", "immediately"}, {"defaultSendAccount", ""},
      {"showMenuBarItem", true}, {"listDensity", "comfortable"}, {"archiveUsedCodes", true},
      {"mcpEnabled", false}, {"notificationsEnabled", true}, {"notifyPeopleOnly", false},
      {"showDockBadge", true}, {"lookUpSenderPictures", true},
  };
  const auto& table = boundSettings();
  // Nothing is written in this directory, so the properties read below come from the fallbacks.
  testing::TempDir dir;
  for (size_t i = 0; i < table.size(); ++i) {
    // The position must equal the enumerator's number, because the bindings use that number as an
    // index.
    EXPECT_EQ(size_t(table[i].setting), i);
    EXPECT_EQ(table[i].key, expected[i].first);
    EXPECT_EQ(table[i].fallback.toString(), expected[i].second.toString()) << table[i].key;
    // The property of the same name reads the entry.
    SettingsBindings bindings(Settings(dir / "settings.json"));
    // property() needs a null-terminated name; data() gives one because the table's keys are
    // string literals. A property missing from the class, or named differently from its key, would
    // fail here.
    EXPECT_EQ(bindings.property(table[i].key.data()), bindings.value(table[i].setting)) << table[i].key;
  }
}

// Whatever the file holds, each key shows what its readers elsewhere act
// on, and reading leaves the file as it was.
TEST(SettingsBindings, ShowWhatTheReadersReadAndNeverWriteWhileReading) {
  // A null entry means that no file is made at all, unlike the empty object, which is written as a
  // file. In the numbers case, a 0 for showMenuBarItem must show as off, while a 1 for mcpEnabled
  // must not show as on, since the server takes only true and false.
  const std::pair<const char*, json> files[] = {
      {"no file", nullptr},
      {"empty", json::object()},
      {"stored values",
       {{"appearance", "dark"}, {"markReadMode", "manually"}, {"defaultSendAccount", "acct-2"},
        {"showMenuBarItem", false}, {"listDensity", "compact"}, {"archiveUsedCodes", false}, {"mcpEnabled", true},
        {"notificationsEnabled", false}, {"notifyPeopleOnly", true}, {"showDockBadge", false},
        {"lookUpSenderPictures", false}}},
      {"texts of the wrong kind",
       {{"appearance", "Dark"}, {"markReadMode", "later"}, {"listDensity", "sparse"},
        {"showMenuBarItem", "false"}, {"mcpEnabled", "true"}, {"notifyPeopleOnly", "yes"}}},
      {"numbers",
       {{"appearance", 2}, {"defaultSendAccount", 7}, {"showMenuBarItem", 0}, {"archiveUsedCodes", 0.0},
        {"mcpEnabled", 1}, {"notifyPeopleOnly", 1}, {"lookUpSenderPictures", 0}}},
      {"lists, objects and null",
       {{"appearance", json::array({"dark"})}, {"markReadMode", json::object()}, {"defaultSendAccount", nullptr},
        {"showDockBadge", json::array()}, {"mcpEnabled", json::object({{"on", true}})}}},
      {"long texts", {{"appearance", std::string(100, 'd')}, {"defaultSendAccount", std::string(100, 'x')}}},
  };
  for (const auto& [name, stored] : files) {
    SCOPED_TRACE(name);
    // A new home for each case, made before the standard settings are looked up, so no file from
    // the case before is seen.
    testing::ScopedHome home;
    Settings settings = Settings::standard();
    if (!stored.is_null()) {
      // An ofstream creates the file but not its directories.
      std::filesystem::create_directories(settings.file().parent_path());
      // Written directly, not through the bindings, which would refuse the wrong types. The
      // temporary stream closes at the end of the statement, so the bytes are in the file before
      // they are read back.
      std::ofstream(settings.file()) << stored.dump();
    }
    const std::string before = stored.is_null() ? "" : fileBytes(settings.file());
    SettingsBindings bindings;
    // Construction and reload are separate ways of reading, and neither may write.
    bindings.reload();
    for (const auto& info : boundSettings())
      EXPECT_EQ(bindings.value(info.setting), readerValue(info.setting, home)) << info.key;
    if (stored.is_null()) {
      // Creating a file, even an empty one, would count as writing.
      EXPECT_FALSE(std::filesystem::exists(settings.file()));
    } else {
      EXPECT_EQ(fileBytes(settings.file()), before);
    }
  }
}

TEST(SettingsBindings, EverySetWritesAtOnceAndSignalsOnlyChanges) {
  testing::ScopedHome home;
  Settings settings = Settings::standard();
  SettingsBindings bindings;
  int appearanceSignals = 0, pictureSignals = 0;
  QObject::connect(&bindings, &SettingsBindings::appearanceChanged, [&] { ++appearanceSignals; });
  QObject::connect(&bindings, &SettingsBindings::lookUpSenderPicturesChanged, [&] { ++pictureSignals; });

  // The value already shown is still written: the key is then present.
  bindings.setLookUpSenderPictures(true);
  // Read without waiting: a set must be visible to other readers in this process as soon as the
  // call returns, even though the disk write happens on another thread.
  EXPECT_EQ(settings.value("lookUpSenderPictures"), json(true));
  EXPECT_EQ(pictureSignals, 0);
  bindings.setLookUpSenderPictures(false);
  EXPECT_EQ(settings.value("lookUpSenderPictures"), json(false));
  EXPECT_FALSE(Preferences::lookUpSenderPictures());
  // Two sets but one signal, because the first repeated the value already shown.
  EXPECT_EQ(pictureSignals, 1);

  bindings.setAppearance("dark");
  EXPECT_EQ(settings.value("appearance"), json("dark"));
  EXPECT_EQ(bindings.appearance(), "dark");
  // A text the enumeration does not have, and a value of another type,
  // are not written.
  bindings.setAppearance("Dark");
  // An int fails the type check before the list of accepted texts is looked at.
  bindings.setValue(S::appearance, 3);
  bindings.setValue(S::mcpEnabled, QString("true"));
  EXPECT_EQ(settings.value("appearance"), json("dark"));
  // Null means the key is absent: the refused text did not even leave a fallback value in the
  // file.
  EXPECT_TRUE(settings.value("mcpEnabled").is_null());
  // Only the step from "system" to "dark" changed what is shown; the two refused values signalled
  // nothing.
  EXPECT_EQ(appearanceSignals, 1);

  bindings.setDefaultSendAccount("");
  EXPECT_EQ(settings.value("defaultSendAccount"), json(""));
}

TEST(SettingsBindings, AChangeMadeElsewhereShows) {
  testing::ScopedHome home;
  SettingsBindings bindings;
  // Stands for a second settings window. It shares the file with the first but has its own values
  // and its own watcher.
  SettingsBindings otherWindow;
  int signals = 0;
  QObject::connect(&bindings, &SettingsBindings::notificationsEnabledChanged, [&] { ++signals; });

  otherWindow.setNotificationsEnabled(false);
  // The first object hears of the write only through its file watcher, so the test has to let
  // events run until the value arrives.
  EXPECT_TRUE(testing::waitUntil([&] { return !bindings.notificationsEnabled(); }));
  // The application model, or another process, writing the file directly.
  Settings::standard().set("listDensity", "compact");
  EXPECT_TRUE(testing::waitUntil([&] { return bindings.listDensity() == "compact"; }));
  // With the key gone the fallback, true, shows again; this is the second change that the signal
  // count covers.
  Settings::standard().remove("notificationsEnabled");
  EXPECT_TRUE(testing::waitUntil([&] { return bindings.notificationsEnabled(); }));
  // Leaves time for late watcher reports, so a surplus signal would be counted before the check.
  testing::processEventsFor(std::chrono::milliseconds(50));
  // One signal for true to false and one for false to true; the change of listDensity in between
  // must add none.
  EXPECT_EQ(signals, 2);
}

}  // namespace
}  // namespace quillmere
