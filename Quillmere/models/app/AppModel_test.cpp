/*
 * Tests AppModel through its public interface, with settings files and mail databases under a
 * temporary home. The first fixture covers start-up, stored settings, fallback stores and colours
 * without a mail server; the second adds a Dovecot server and follows accounts and mail through
 * the engine. Tests that need earlier state write the settings file or the database before they
 * build the model. Results that arrive later are awaited with waitUntil, and the tests then check
 * properties, signals and what was stored.
 */
#include "models/app/AppModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "engine/ConnectFailure.h"
#include "model/JSON.h"
#include "models/app/Appearance.h"
#include "models/app/Assistant.h"
#include "models/base/Background.h"
#include "models/app/Preferences.h"
#include "net/imap/ImapClient.h"
#include "platform/Keychain.h"
#include "platform/Paths.h"
#include "platform/SettingsWriter.h"
#include "store/DemoData.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/FakeColorScheme.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::waitUntil;

// A fixed time, so that a test can compare launchedAt() exactly.
const Date kNow = Date::fromUnix(1'780'000'000);

// The scoped home is a member, so each test starts with its own settings and data folder. Being
// declared in the fixture, it also outlives the models, which are locals of the test bodies.
struct AppModelTest : ::testing::Test {
  testing::ScopedHome home;

  // The clock and calendar are fixed, so results do not depend on the time, zone or locale of the
  // machine.
  AppModel::Options options(bool demo = false) {
    AppModel::Options made;
    made.demo = demo;
    made.directory = home.home() / "data";
    made.clock = [] { return kNow; };
    made.calendar = [] { return Calendar("Europe/London", Calendar::kMonday, "en_GB"); };
    return made;
  }
  // The file as the user left it between two runs: what an earlier model
  // set lands first, as it does when the application quits.
  void storeSettings(const JSON& object) { storeText(object.dump()); }
  void storeText(const std::string& text) {
    // Flushing comes before the file is replaced. A write still pending from an earlier model
    // would otherwise land on top of the text the test has just stored.
    if (SettingsWriter* writer = SettingsWriter::sharedIfMade()) writer->flushAll();
    std::filesystem::create_directories(Paths::settingsFile().parent_path());
    std::ofstream(Paths::settingsFile()) << text;
  }
  // Fetched anew for each check, so that an expectation does not rest on an object obtained before
  // the write.
  Settings settings() { return Settings::standard(); }

  // Port and password are left to the caller: tests without a server do not need a port, and the
  // password goes to the keychain or to addAccount().
  static Account account(std::string id, int colorIndex) {
    Account made;
    made.id = std::move(id);
    made.name = "Account " + made.id;
    made.address = made.id + "@example.com";
    made.displayName = "Ann Example";
    made.colorIndex = colorIndex;
    made.imapHost = Dovecot::kHost;
    made.username = "alice";
    return made;
  }
};

// With no stored account the model onboards, yet it already has its database file and has written
// the image setting with its marker.
TEST_F(AppModelTest, FirstStartOnboardsWithoutEngineAndWritesTheImageDefault) {
  AppModel model(options());
  EXPECT_EQ(model.phase(), AppModel::Phase::onboarding);
  EXPECT_FALSE(model.isDemo());
  EXPECT_EQ(model.engine(), nullptr);
  EXPECT_TRUE(model.accounts().empty());
  ASSERT_NE(model.persistentStore(), nullptr);
  EXPECT_EQ(model.store(), model.persistentStore());
  EXPECT_TRUE(std::filesystem::exists(home.home() / "data" / "mail.sqlite"));
  EXPECT_EQ(model.assistant()->historyURL(), home.home() / "data" / "assistant-chats.json");
  EXPECT_EQ(model.launchedAt(), kNow);
  EXPECT_EQ(settings().boolean("loadRemoteImages"), true);
  EXPECT_EQ(settings().boolean("imagesDefaultMigrated"), true);
  EXPECT_EQ(model.snippets().size(), 2u);
  EXPECT_FALSE(settings().value("snippets").is_array());  // built-ins are not stored until assigned
  EXPECT_EQ(model.userFirstName(), "");
}

TEST_F(AppModelTest, StoredSettingsAndOddValues) {
  // Each row gives the file's content and what the model must make of it. A value of the wrong
  // type counts as missing: a delay of "5" as text gives 8, while the number 5 gives 5. For the
  // image switch a number is still accepted, so 0 turns images off, but the text "false" does not.
  struct Case {
    const char* name;
    JSON stored;
    double undoSendDelay;
    InboxSplit split;
    std::map<std::string, std::string> folderColors;
    bool loadRemoteImages;
    std::set<std::string> unsubscribed;
  };
  const std::map<std::string, std::string> none;
  const Case cases[] = {
      {"nothing stored", JSON::object(), 8, InboxSplit::people, none, true, {}},
      {"stored values",
       {{"undoSendDelay", 5}, {"inboxSplit", "updates"}, {"folderColors", {{"a|Work", "blue"}}},
        {"loadRemoteImages", false}, {"imagesDefaultMigrated", true}, {"unsubscribedSenders", {"a|x@y", "a|z@y"}}},
       5, InboxSplit::updates, {{"a|Work", "blue"}}, false, {"a|x@y", "a|z@y"}},
      {"a delay as text, a split with a capital", {{"undoSendDelay", "5"}, {"inboxSplit", "Updates"}}, 8,
       InboxSplit::people, none, true, {}},
      {"one colour that is not text empties the map", {{"folderColors", {{"a|Work", "blue"}, {"a|Home", 3}}}}, 8,
       InboxSplit::people, none, true, {}},
      // Never overwritten, though the marker was missing.
      {"images off before the one-time default", {{"loadRemoteImages", false}}, 8, InboxSplit::people, none, false,
       {}},
      {"images off as a number", {{"loadRemoteImages", 0}, {"imagesDefaultMigrated", 1}}, 8, InboxSplit::people, none,
       false, {}},
      {"images as text", {{"loadRemoteImages", "false"}}, 8, InboxSplit::people, none, true, {}},
      {"wrong types everywhere",
       {{"undoSendDelay", JSON::array()}, {"inboxSplit", 2}, {"folderColors", "blue"}, {"unsubscribedSenders", "x"}},
       8, InboxSplit::people, none, true, {}},
      {"all split", {{"inboxSplit", "all"}, {"undoSendDelay", 0.5}}, 0.5, InboxSplit::all, none, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the whole file, so no key of the previous row is left over.
    storeSettings(c.stored);
    AppModel model(options());
    EXPECT_EQ(model.undoSendDelay(), c.undoSendDelay);
    EXPECT_EQ(model.inboxSplit(), c.split);
    EXPECT_EQ(model.folderColors(), c.folderColors);
    EXPECT_EQ(model.loadRemoteImages(), c.loadRemoteImages);
    EXPECT_EQ(model.unsubscribedSenders(), c.unsubscribed);
    // Reads back what is stored once the model is built: it must agree with the property, even
    // where the row held text or nothing, and the marker must be set by then.
    EXPECT_EQ(Preferences::storedBoolean(settings(), "loadRemoteImages"), c.loadRemoteImages);
    EXPECT_TRUE(Preferences::storedBoolean(settings(), "imagesDefaultMigrated").value_or(false));
  }
}

TEST_F(AppModelTest, ASettingsFileThatIsNotJSONGivesTheDefaults) {
  // The text breaks off after a complete pair. The delay must still be 8 and not 3, so nothing is
  // salvaged from a file that does not parse.
  storeText("{\"undoSendDelay\": 3,");
  AppModel model(options());
  EXPECT_EQ(model.undoSendDelay(), 8);
  EXPECT_TRUE(model.loadRemoteImages());
  EXPECT_EQ(model.inboxSplit(), InboxSplit::people);
}

// The two setters differ on an equal value: the delay is written anyway, while the split is left
// out of the file. Both stay silent, so one real change each leaves both counters at 1.
TEST_F(AppModelTest, SettingsAreWrittenOnEveryAssignmentAndNotifyOnlyOnChange) {
  AppModel model(options());
  int delayChanges = 0, splitChanges = 0;
  QObject::connect(&model, &AppModel::undoSendDelayChanged, [&] { ++delayChanges; });
  QObject::connect(&model, &AppModel::inboxSplitChanged, [&] { ++splitChanges; });

  model.setUndoSendDelay(8);  // equal: written, not notified
  EXPECT_EQ(settings().number("undoSendDelay"), 8);
  model.setUndoSendDelay(20);
  EXPECT_EQ(settings().number("undoSendDelay"), 20);
  EXPECT_EQ(delayChanges, 1);

  model.setInboxSplit(InboxSplit::people);  // equal: not even written
  // A null value means that the key is absent, which shows that the equal assignment wrote
  // nothing.
  EXPECT_EQ(settings().value("inboxSplit"), nullptr);
  model.setInboxSplit(InboxSplit::updates);
  EXPECT_EQ(settings().string("inboxSplit"), "updates");
  EXPECT_EQ(splitChanges, 1);

  model.setFolderColors({{"a|Work", "red"}});
  EXPECT_EQ(settings().value("folderColors"), (JSON{{"a|Work", "red"}}));
  model.setLoadRemoteImages(false);
  EXPECT_EQ(settings().boolean("loadRemoteImages"), false);

  auto snippets = model.snippets();
  // Removing one of the two built-in snippets makes a list that differs from the defaults, so the
  // reopened model can only have it from the settings.
  snippets.pop_back();
  model.setSnippets(snippets);
  // A second model reads the settings while the first one still exists, so the values must be
  // readable before the first is destroyed.
  AppModel reopened(options());
  EXPECT_EQ(reopened.snippets(), snippets);
  EXPECT_EQ(reopened.undoSendDelay(), 20);
  EXPECT_EQ(reopened.inboxSplit(), InboxSplit::updates);
}

TEST_F(AppModelTest, AnUnusableDatabaseGivesTheInMemoryStoreAndAddingAnAccountFails) {
  struct Case {
    const char* name;
    // Gets the path of the data folder, which does not exist at that moment, and leaves something
    // there that cannot be used as a database.
    std::function<void(const std::filesystem::path&)> spoil;
  };
  const Case cases[] = {
      {"a file where the folder should be",
       [](const std::filesystem::path& folder) { std::ofstream(folder) << "not a folder"; }},
      {"a database file that is garbage",
       [](const std::filesystem::path& folder) {
         std::filesystem::create_directories(folder);
         // The bytes lack the header of an SQLite file, so the folder is fine and it is the
         // database that cannot be opened.
         std::ofstream(folder / "mail.sqlite") << std::string(8192, 'x');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row left, be it a plain file or a folder; each row needs the path
    // free.
    std::filesystem::remove_all(home.home() / "data");
    c.spoil(home.home() / "data");
    AppModel model(options());
    EXPECT_EQ(model.persistentStore(), nullptr);
    ASSERT_NE(model.store(), nullptr);
    EXPECT_EQ(model.phase(), AppModel::Phase::onboarding);
    EXPECT_EQ(model.assistant()->historyURL(), std::nullopt);
    // Written out instead of EXPECT_THROW, which checks the type alone, because the failure's
    // value is compared as well.
    try {
      model.addAccount(account("acct", 0), "secret");
      ADD_FAILURE() << "added";
    } catch (const ConnectFailure& failure) {
      EXPECT_EQ(failure, ConnectFailure::other("Quillmere could not open its mail database."));
    }
    // The failed call must leave nothing half done: no engine running and no account in the
    // in-memory store.
    EXPECT_EQ(model.engine(), nullptr);
    EXPECT_TRUE(model.store()->accounts().empty());
  }
}

TEST_F(AppModelTest, DemoModeShowsSampleMailWithoutEngine) {
  AppModel model(options(/*demo=*/true));
  EXPECT_TRUE(model.isDemo());
  EXPECT_EQ(model.phase(), AppModel::Phase::main);
  EXPECT_EQ(model.engine(), nullptr);
  EXPECT_EQ(model.persistentStore(), nullptr);
  EXPECT_EQ(model.assistant()->historyURL(), std::nullopt);
  // The sample accounts live in a store that is not the persistent one, which is why no database
  // file may appear in the data folder.
  EXPECT_EQ(model.store()->accounts().size(), DemoData::accounts().size());
  EXPECT_FALSE(std::filesystem::exists(home.home() / "data" / "mail.sqlite"));
}

TEST_F(AppModelTest, NextColorIndex) {
  struct Case {
    std::vector<int> used;
    int expected;
  };
  // The lowest free index from 0 to 6 wins, so 0, 1, 3 gives 2. With all seven in use, the
  // expected index is the number of accounts modulo seven: seven accounts give 0, and eight, one
  // of them with the index 9, give 1.
  const Case cases[] = {
      {{}, 0}, {{0, 1, 3}, 2}, {{1, 1, 2}, 0}, {{0, 1, 2, 3, 4, 5, 6}, 0}, {{0, 1, 2, 3, 4, 5, 6, 9}, 1},
      {{0, 1, 2, 3, 4, 5}, 6},
  };
  for (const auto& c : cases) {
    // A folder for each row, as accounts saved for one row would otherwise count as used in the
    // next.
    testing::TempDir folder;
    auto fresh = options();
    fresh.directory = folder.path();
    AppModel model(fresh);
    // Saved straight into the store, past addAccount(), so the model must take the used indices
    // from there. The IDs differ because several rows repeat an index or need many accounts.
    for (size_t i = 0; i < c.used.size(); ++i) model.store()->saveAccount(account("a" + std::to_string(i), c.used[i]));
    EXPECT_EQ(model.nextColorIndex(), c.expected) << ::testing::PrintToString(c.used);
  }
}

TEST_F(AppModelTest, ToggleDarkModeStoresTheOppositeOfWhatIsDrawn) {
  // Declared before the controller that follows it, so that it is destroyed after it, as
  // Appearance requires.
  testing::FakeColorScheme desktop;
  desktop.setPrefersDark(true);
  Appearance appearance(&desktop);
  // Must come before the first toggle: without an installed controller, Appearance::shared() would
  // create one over the real desktop portal.
  Appearance::installShared(&appearance);
  AppModel model(options());
  // Nothing is stored yet, so the mode is "system" and dark is drawn; its opposite, "light", is
  // stored and forced. The second toggle starts from that and ends in "dark".
  model.toggleDarkMode();  // "system" on a dark desktop
  EXPECT_EQ(settings().string("appearance"), "light");
  EXPECT_FALSE(appearance.isDark());
  model.toggleDarkMode();
  EXPECT_EQ(settings().string("appearance"), "dark");
  EXPECT_TRUE(appearance.isDark());
  // Clears the shared pointer while the local controller still exists, so that later tests do not
  // start with it.
  Appearance::installShared(nullptr);
}

// The model over an account of the test Dovecot.
class AppModelDovecot : public AppModelTest {
 protected:
  // One server is shared by the tests of this suite, so an account or a message that a test leaves
  // on the server is seen by the next. Trust in the test CA is set up before a model connects to
  // the IMAPS port.
  static void SetUpTestSuite() {
    testing::TestCA::shared().trust();
    testing::KeyringSession::shared();
    server_ = new Dovecot();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  // The port is known only once the server runs, so this must not be called before SetUpTestSuite.
  static Account dovecotAccount(std::string id) {
    Account made = account(std::move(id), 0);
    made.imapPort = server_->imapsPort();
    return made;
  }
  AppModel::Options fastOptions(bool demo = false) {
    auto made = options(demo);
    // Caps the engine's pauses at 50 ms: a wait of 10 s becomes 50 ms, and one of 20 ms stays as
    // it is. This keeps the retries within the waits of the tests.
    made.engineTiming.pause = [](Duration wanted) { return std::min<Duration>(wanted, std::chrono::milliseconds(50)); };
    return made;
  }
  static Dovecot* server_;
};
Dovecot* AppModelDovecot::server_ = nullptr;

TEST_F(AppModelDovecot, StoredAccountsStartTheEngineAndReachMain) {
  {
    // The block closes this store before the model opens the same file. The password is kept under
    // the account's ID, "acct", not under the user name.
    Store store(home.home() / "data" / "mail.sqlite");
    store.saveAccount(dovecotAccount("acct"));
    Keychain::setPassword("alice-password", "acct");
  }
  AppModel model(fastOptions());
  EXPECT_EQ(model.phase(), AppModel::Phase::main);
  ASSERT_NE(model.engine(), nullptr);
  std::vector<MailEngine::StatusMap> seen;
  // The slot runs within the emitting call, so each entry is the map as it stood at that signal.
  QObject::connect(&model, &AppModel::statusesChanged, [&] { seen.push_back(model.statuses()); });
  ASSERT_TRUE(waitUntil(
      [&] {
        // Besides the idle state, two signals are awaited, since the loop below needs at least one
        // pair to compare.
        auto found = model.statuses().find("acct");
        return found != model.statuses().end() && found->second.kind() == SyncStatus::Kind::idle && seen.size() >= 2;
      },
      60s));
  // Neighbouring maps must differ: a signal without a change of status would put two equal ones in
  // a row.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;
}

TEST_F(AppModelDovecot, AddingAnAccountLeavesDemoModeAndRemovingClearsTheFilter) {
  AppModel model(fastOptions(/*demo=*/true));
  // Kept to show that leaving demo mode swaps the store object. Holding it also keeps its address
  // from being reused by the new store, which would spoil the comparison.
  auto demoStore = model.store();
  // Set while still in demo mode, so that the check after addAccount() can tell a reset filter
  // from one that was never set.
  model.setAccountFilter("acct");
  model.addAccount(dovecotAccount("acct"), "alice-password");
  EXPECT_FALSE(model.isDemo());
  EXPECT_EQ(model.store(), model.persistentStore());
  EXPECT_NE(model.store(), demoStore);
  ASSERT_NE(model.engine(), nullptr);
  ASSERT_EQ(model.accounts().size(), 1u);
  EXPECT_EQ(model.accounts()[0].colorIndex, 0);
  EXPECT_EQ(model.userFirstName(), "Ann");
  EXPECT_EQ(model.accountFilter(), std::nullopt);  // reset to the inbox of every account
  EXPECT_EQ(model.phase(), AppModel::Phase::main);  // demo mode had it there already

  model.setAccountFilter("acct");
  bool removed = false;
  // The removal finishes later and reports through the callback. No events are processed before
  // the next check, so the filter must still be in place there.
  model.removeAccount("acct", [&] { removed = true; });
  EXPECT_EQ(model.accountFilter(), "acct");  // only once the engine has finished
  ASSERT_TRUE(waitUntil([&] { return removed; }, 30s));
  EXPECT_EQ(model.accountFilter(), std::nullopt);
  EXPECT_TRUE(model.store()->accounts().empty());
}

TEST_F(AppModelDovecot, MailAppendedByAnotherClientReachesTheListThroughIdle) {
  {
    Store store(home.home() / "data" / "mail.sqlite");
    store.saveAccount(dovecotAccount("acct"));
    Keychain::setPassword("alice-password", "acct");
  }
  AppModel model(fastOptions());
  // Shows the whole inbox, so the test does not depend on which split the new message would fall
  // into.
  model.setInboxSplit(InboxSplit::all);
  ASSERT_TRUE(waitUntil(
      [&] {
        auto found = model.statuses().find("acct");
        return found != model.statuses().end() && found->second.kind() == SyncStatus::Kind::idle;
      },
      60s));
  EXPECT_EQ(model.statusLine().text, "Up to date");
  std::this_thread::sleep_for(500ms);  // the session is in IDLE now

  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = server_->imapsPort();
  // A second session of the same user stands in for another mail program, so the model can learn
  // of the message only from the server.
  imap::ImapClient other(settings);
  other.connect();
  other.login("alice", "alice-password");
  other.append("INBOX", Dovecot::sampleMessage(2424), {}, std::nullopt);

  // Reads the list anew on each call, as it is replaced while events are processed.
  auto shows = [&] {
    return std::any_of(model.threads().begin(), model.threads().end(),
                       [](const ThreadSummary& thread) { return thread.subject == "Message 2424"; });
  };
  ASSERT_TRUE(waitUntil(shows, 30s));
  EXPECT_GE(model.counts().inboxUnreadByAccount.at("acct"), 1);

  // Opened, it shows its body, fetched if it was not yet.
  auto arrived = std::find_if(model.threads().begin(), model.threads().end(),
                              [](const ThreadSummary& thread) { return thread.subject == "Message 2424"; });
  // The iterator is used before events run again; a later update of the thread list could
  // invalidate it.
  model.setSelectedThreadID(arrived->id());
  ASSERT_TRUE(waitUntil(
      [&] { return model.messages().size() == 1 && model.messages()[0].isBodyLoaded; }, 30s));
  EXPECT_NE(model.messages()[0].text.find("Hello there."), std::string::npos);

  // A removed account leaves no status and no count behind.
  bool removed = false;
  model.removeAccount("acct", [&] { removed = true; });
  // The callback, the status, the count and the thread list need not change in the same turn of
  // the event loop, so they are awaited together.
  ASSERT_TRUE(waitUntil(
      [&] {
        return removed && !model.statuses().count("acct") && !model.counts().inboxUnreadByAccount.count("acct") &&
               model.threads().empty();
      },
      30s));
  // Without accounts the status line must fall back to the same text as when everything is in
  // sync.
  EXPECT_EQ(model.statusLine().text, "Up to date");
  EXPECT_EQ(model.totalInboxUnread(), 0);
}

TEST_F(AppModelDovecot, AModelDestroyedWithItsStreamsPendingLeavesNoThread) {
  {
    Store store(home.home() / "data" / "mail.sqlite");
    store.saveAccount(dovecotAccount("acct"));
    Keychain::setPassword("alice-password", "acct");
  }
  {
    AppModel model(fastOptions());
    bool removed = false;
    // No account has this ID; the call just gives the engine something to do as the model goes
    // away. Whether the callback ran is not checked.
    model.removeAccount("none", [&] { removed = true; });
    // Long enough for work to start, and too short to count on its end, so the model is destroyed
    // with some of it possibly pending.
    testing::processEventsFor(20ms);
  }
  // Checked after the block, once the destructor has run: work started by the model must finish
  // even though nobody takes its result.
  EXPECT_TRUE(Background::waitUntilIdle(30s));
  EXPECT_EQ(Background::running(), 0);
  testing::processEventsFor(50ms);  // queued deliveries to the gone model are dropped
}

}  // namespace
}  // namespace quillmere
