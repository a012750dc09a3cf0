/*
 * Drives the General pane's model as its view would and checks what reaches the stored settings,
 * the application model, the shared appearance and the disk. Every test gets a pane built over one
 * loaded account and one set of bindings, and some build a second pane to see what a new one reads
 * at the start. Tests of the appearance, the login item and the update switch call shown() first,
 * because earlier changes to those are not acted on. Where a test writes the settings behind the
 * pane, it reloads the bindings or waits before checking the outcome.
 */
#include "models/settings/GeneralSettingsModel.h"

#include <gtest/gtest.h>

#include <fstream>

#include "desktop/Autostart.h"
#include "models/app/Appearance.h"
#include "models/app/Updater.h"
#include "models/testing/AppModelFixture.h"
#include "tests/support/qt/FakeColorScheme.h"

namespace quillmere {
namespace {

using nlohmann::json;

QStringList titles(const QVariantList& options) {
  QStringList list;
  for (const QVariant& option : options) list.append(option.toMap().value("title").toString());
  return list;
}

// The General pane over a model with one account ("acct", me@example.com)
// and the desktop's appearance faked.
class GeneralSettingsTest : public testing::AppModelFixture {
 protected:
  // The accounts are waited for before the pane is made, so its account picker has the second
  // entry from the start. A failed wait ends the set-up early and the test body does not run.
  void SetUp() override {
    AppModelFixture::SetUp();
    model->reload(false);
    ASSERT_TRUE(testing::waitUntil([&] { return !model->accounts().empty(); }));
    Appearance::installShared(&appearance);
    bindings = std::make_unique<SettingsBindings>();
    pane = makePane();
  }
  // The shared appearance points at a member of this fixture, so it must be withdrawn before the
  // fixture is destroyed.
  void TearDown() override { Appearance::installShared(nullptr); }

  std::unique_ptr<GeneralSettingsModel> makePane() {
    auto made = std::make_unique<GeneralSettingsModel>();
    made->setApp(model.get());
    made->setBindings(bindings.get());
    return made;
  }
  // Returned by value, yet all calls reach the same store: the tests write through one call and
  // read through another.
  static Settings settings() { return Settings::standard(); }

  // Order matters here: the appearance takes the scheme's address, and since members are destroyed
  // last to first, the pane goes before the bindings it uses.
  testing::FakeColorScheme desktopScheme;
  Appearance appearance{&desktopScheme};
  std::unique_ptr<SettingsBindings> bindings;
  std::unique_ptr<GeneralSettingsModel> pane;
};

TEST_F(GeneralSettingsTest, WithNothingStoredThePickersAndSwitchesShowTheDefaults) {
  EXPECT_EQ(titles(pane->appearanceOptions()), QStringList({"System", "Light", "Dark"}));
  EXPECT_EQ(titles(pane->inboxSplitOptions()), QStringList({"People", "Updates", "All"}));
  EXPECT_EQ(titles(pane->markReadOptions()),
            QStringList({"As soon as I open it", "After 2 seconds", "Only when I mark it"}));
  EXPECT_EQ(titles(pane->densityOptions()), QStringList({"Comfortable", "Compact"}));
  EXPECT_EQ(titles(pane->accountOptions()), QStringList({"The account I'm viewing", "acct (me@example.com)"}));
  EXPECT_EQ(titles(pane->undoSendOptions()), QStringList({"5 seconds", "8 seconds", "15 seconds", "30 seconds"}));

  EXPECT_EQ(pane->appearanceIndex(), 0);
  EXPECT_EQ(pane->inboxSplitIndex(), 0);
  EXPECT_EQ(pane->markReadIndex(), 0);
  EXPECT_EQ(pane->densityIndex(), 0);
  EXPECT_EQ(pane->accountIndex(), 0);
  // Index 1 of 5, 8, 15, 30: with nothing stored the model's delay is 8 seconds.
  EXPECT_EQ(pane->undoSendIndex(), 1);
  EXPECT_TRUE(pane->archiveCodes());
  EXPECT_TRUE(pane->showMenuBarItem());
  EXPECT_FALSE(pane->launchAtLogin());
  EXPECT_EQ(pane->loginError(), "");
  EXPECT_FALSE(pane->autoUpdate());
  EXPECT_EQ(pane->versionText(), Updater::versionText());
  EXPECT_EQ(pane->websiteTitle(), "quillmere.org");
  EXPECT_EQ(pane->supportTitle(), "support@quillmere.org");
}

TEST_F(GeneralSettingsTest, BadValuesShowTheDefaultsAndTheFileChangesOnlyWithAChoice) {
  // Each value is wrong in its own way: a capital letter, a number for a text, a list around a
  // valid text, a text for a switch, and the id of no account.
  settings().set("appearance", "Dark");
  settings().set("markReadMode", 1);
  settings().set("listDensity", json::array({"compact"}));
  settings().set("archiveUsedCodes", "no");
  settings().set("defaultSendAccount", "removed-account");
  bindings->reload();
  // A snapshot of the whole store, so that a default written back over any bad value while the
  // pane is made or shown would be noticed.
  const json before = settings().all();
  pane = makePane();
  pane->shown();
  EXPECT_EQ(pane->appearanceIndex(), 0);
  EXPECT_EQ(pane->markReadIndex(), 0);
  EXPECT_EQ(pane->densityIndex(), 0);
  EXPECT_TRUE(pane->archiveCodes());
  EXPECT_EQ(pane->accountIndex(), 0);
  EXPECT_EQ(settings().all(), before);

  pane->setDensityIndex(1);
  EXPECT_EQ(settings().value("listDensity"), json("compact"));
  EXPECT_EQ(pane->densityIndex(), 1);
}

TEST_F(GeneralSettingsTest, TheViewedAccountIsStoredAsAnEmptyText) {
  pane->setAccountIndex(1);
  EXPECT_EQ(settings().value("defaultSendAccount"), json("acct"));
  EXPECT_EQ(pane->accountIndex(), 1);
  pane->setAccountIndex(0);
  EXPECT_EQ(settings().value("defaultSendAccount"), json(""));
  EXPECT_EQ(pane->accountIndex(), 0);
  // Chosen with nothing stored, the key is written all the same.
  settings().remove("defaultSendAccount");
  bindings->reload();
  // The first option is already showing, so a setter that skipped an unchanged index would leave
  // the key missing.
  pane->setAccountIndex(0);
  EXPECT_EQ(settings().value("defaultSendAccount"), json(""));
}

TEST_F(GeneralSettingsTest, DarkIsAppliedAndStoredAndSystemHandsTheAppearanceBack) {
  pane->shown();
  pane->setAppearanceIndex(2);
  EXPECT_EQ(settings().value("appearance"), json("dark"));
  EXPECT_EQ(appearance.mode(), Preferences::Appearance::dark);
  EXPECT_TRUE(appearance.isDark());

  pane->setAppearanceIndex(0);
  EXPECT_EQ(settings().value("appearance"), json("system"));
  EXPECT_EQ(appearance.mode(), Preferences::Appearance::system);
  EXPECT_FALSE(appearance.isDark());
  // The dark preference of the desktop getting through shows that no forced mode is left behind.
  desktopScheme.setPrefersDark(true);
  EXPECT_TRUE(appearance.isDark());
}

TEST_F(GeneralSettingsTest, NothingActsOnTheValuesThePaneStartsWith) {
  // A view setting up its controls before and as the pane first shows.
  pane->setLaunchAtLogin(true);
  pane->setAutoUpdate(true);
  pane->shown();
  EXPECT_FALSE(std::filesystem::exists(Autostart::entryFile()));
  // A key never stored reads as null, which tells "not written" apart from "written as false".
  EXPECT_TRUE(settings().value(Updater::kAutomaticChecksKey).is_null());
  EXPECT_TRUE(settings().value(Updater::kAutomaticDownloadsKey).is_null());
  EXPECT_EQ(appearance.mode(), Preferences::Appearance::system);
  EXPECT_EQ(pane->loginError(), "");

  // A change elsewhere once the pane is on screen is applied.
  settings().set("appearance", "light");
  // The write goes around the pane, so the new mode is waited for instead of expected at once.
  ASSERT_TRUE(testing::waitUntil([&] { return appearance.mode() == Preferences::Appearance::light; }));
}

TEST_F(GeneralSettingsTest, TheLoginSwitchShowsWhatTheDesktopDid) {
  pane->shown();
  pane->setLaunchAtLogin(true);
  EXPECT_TRUE(std::filesystem::is_regular_file(Autostart::entryFile()));
  EXPECT_TRUE(pane->launchAtLogin());
  EXPECT_EQ(pane->loginError(), "");
  // A pane made later starts from the entry.
  EXPECT_TRUE(makePane()->launchAtLogin());
  pane->setLaunchAtLogin(false);
  EXPECT_FALSE(std::filesystem::exists(Autostart::entryFile()));
  EXPECT_FALSE(pane->launchAtLogin());

  // A file where the autostart folder should be (permissions would not
  // stop root, who runs the tests).
  const auto folder = Autostart::entryFile().parent_path();
  // With a plain file at the folder's path, no entry can be created beneath it, whoever runs the
  // test.
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  pane->setLaunchAtLogin(true);
  // The switch was asked to go on but stays off, because it shows the state reached and not the
  // one requested.
  EXPECT_FALSE(pane->launchAtLogin());
  // Only the fixed wording is compared; the detail between the brackets is left open.
  EXPECT_TRUE(pane->loginError().startsWith("This computer didn't allow this ("));
  EXPECT_TRUE(pane->loginError().endsWith(
      "). You can add Quillmere to the startup applications in your desktop's settings."));

  // This leaves no folder at all, so the success that follows also shows that the folder is
  // created when needed.
  std::filesystem::remove(folder);
  pane->setLaunchAtLogin(true);
  EXPECT_TRUE(pane->launchAtLogin());
  EXPECT_EQ(pane->loginError(), "");
  EXPECT_TRUE(std::filesystem::is_regular_file(Autostart::entryFile()));
}

TEST_F(GeneralSettingsTest, TurningUpdatesOffKeepsTheChecksOn) {
  pane->shown();
  pane->setAutoUpdate(true);
  EXPECT_TRUE(Updater::automaticallyDownloadsUpdates());
  // Checks are turned off behind the pane, so finding them on afterwards can only come from
  // setAutoUpdate(false) switching them on.
  Updater::setAutomaticallyChecksForUpdates(false);
  pane->setAutoUpdate(false);
  EXPECT_FALSE(Updater::automaticallyDownloadsUpdates());
  EXPECT_TRUE(Updater::automaticallyChecksForUpdates());
  EXPECT_FALSE(makePane()->autoUpdate());
}

TEST_F(GeneralSettingsTest, InboxSplitAndUndoWindowGoThroughTheModel) {
  // The selection serves as a marker: a real change of split clears it, while choosing the split
  // already shown must leave it alone.
  model->setSelectedThreadID(std::string("acct|t1"));
  int splitSignals = 0;
  QObject::connect(model.get(), &AppModel::inboxSplitChanged, [&] { ++splitSignals; });
  pane->setInboxSplitIndex(0);  // People, as shown
  EXPECT_EQ(splitSignals, 0);
  EXPECT_EQ(model->selectedThreadID(), std::optional<std::string>("acct|t1"));
  EXPECT_TRUE(settings().value("inboxSplit").is_null());

  pane->setInboxSplitIndex(1);
  EXPECT_EQ(model->inboxSplit(), InboxSplit::updates);
  EXPECT_EQ(settings().value("inboxSplit"), json("updates"));
  EXPECT_EQ(model->selectedThreadID(), std::nullopt);
  EXPECT_EQ(pane->inboxSplitIndex(), 1);

  pane->setUndoSendIndex(3);
  EXPECT_EQ(model->undoSendDelay(), 30);
  EXPECT_EQ(settings().value("undoSendDelay"), json(30.0));
  EXPECT_EQ(pane->undoSendIndex(), 3);
  // Set on the model and not through the pane: 12 is none of the choices, so the index falls from
  // 3 to -1.
  model->setUndoSendDelay(12);
  EXPECT_EQ(pane->undoSendIndex(), -1);
}

TEST_F(GeneralSettingsTest, LinksOpenThroughTheDesktop) {
  pane->openWebsite();
  pane->openSupport();
  EXPECT_EQ(desktop->openedURLs, (std::vector<std::string>{"https://quillmere.org", "mailto:support@quillmere.org"}));
}

}  // namespace
}  // namespace quillmere
