// The live conversation list: the query, reload triggers, applying
// snapshots, paging, the snooze wake and the derived values.
#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::AppModelFixture;
using testing::TestMessage;
using testing::waitUntil;
using Kind = ThreadQuery::Scope::Kind;

using ListTest = AppModelFixture;

ThreadSummary row(const std::string& key) {
  ThreadSummary made;
  made.accountID = "acct";
  made.threadKey = key;
  made.subject = "Subject " + key;
  return made;
}

std::vector<ThreadSummary> rows(int count) {
  std::vector<ThreadSummary> made;
  for (int i = 0; i < count; ++i) made.push_back(row("t" + std::to_string(i)));
  return made;
}

std::vector<std::string> ids(const std::vector<ThreadSummary>& threads) {
  std::vector<std::string> made;
  for (const auto& thread : threads) made.push_back(thread.threadKey);
  return made;
}

TEST_F(ListTest, TheQueryFollowsTheInputs) {
  struct Case {
    const char* name;
    Mailbox mailbox;
    bool userFolder;
    const char* search;
    InboxSplit split;
    Kind kind;
    std::optional<MailCategory> category;
  };
  const Case cases[] = {
      {"inbox split people", Mailbox::inbox, false, "", InboxSplit::people, Kind::role, MailCategory::people},
      {"inbox split updates", Mailbox::inbox, false, "", InboxSplit::updates, Kind::role, MailCategory::updates},
      {"inbox split all", Mailbox::inbox, false, "", InboxSplit::all, Kind::role, std::nullopt},
      {"a search drops the split", Mailbox::inbox, false, "invoice", InboxSplit::people, Kind::role, std::nullopt},
      {"blank search keeps it", Mailbox::inbox, false, "   ", InboxSplit::people, Kind::role, MailCategory::people},
      {"starred has no split", Mailbox::starred, false, "", InboxSplit::updates, Kind::starred, std::nullopt},
      {"snoozed", Mailbox::snoozed, false, "", InboxSplit::people, Kind::snoozed, std::nullopt},
      {"waiting", Mailbox::waiting, false, "", InboxSplit::people, Kind::waiting, std::nullopt},
      {"a user folder", Mailbox::inbox, true, "", InboxSplit::people, Kind::folder, std::nullopt},
  };
  auto folder = store().saveFolders("acct", {{"Projects", FolderRole::other}}).back();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->setMailbox(c.mailbox);
    model->setInboxSplit(c.split);
    model->setFolder(c.userFolder ? std::optional(folder) : std::nullopt);
    model->setSearchText(c.search);
    auto query = model->threadQuery();
    EXPECT_EQ(query.scope.kind, c.kind);
    EXPECT_EQ(query.category, c.category);
    if (c.kind == Kind::folder) {
      EXPECT_EQ(query.scope.folderID, folder.id);
    }
    EXPECT_EQ(query.search.isEmpty(), std::string(c.search).find_first_not_of(' ') == std::string::npos);
  }

  const std::pair<Mailbox, FolderRole> roles[] = {{Mailbox::inbox, FolderRole::inbox},   {Mailbox::drafts, FolderRole::drafts},
                                                  {Mailbox::sent, FolderRole::sent},     {Mailbox::archive, FolderRole::archive},
                                                  {Mailbox::junk, FolderRole::junk},     {Mailbox::trash, FolderRole::trash}};
  model->setFolder(std::nullopt);
  for (auto [mailbox, role] : roles) {
    model->setMailbox(mailbox);
    EXPECT_EQ(model->threadQuery().scope, ThreadQuery::Scope::role(role)) << rawValue(mailbox);
  }

  model->setAccountFilter("acct");
  model->setUnreadOnly(true);
  model->setStarredOnly(true);
  model->setAttachmentsOnly(true);
  auto query = model->threadQuery();
  EXPECT_EQ(query.accountID, "acct");
  EXPECT_TRUE(query.unreadOnly && query.starredOnly && query.attachmentsOnly);
  EXPECT_EQ(query.limit, 300);
  EXPECT_TRUE(model->hasFilters());
}

TEST_F(ListTest, OnlyAChangedInputReloads) {
  // A reload without keeping the limit empties the multiple selection: that
  // is how a reload shows here.
  auto reloaded = [&](const std::function<void()>& assign) {
    model->setSelectedIDs({"acct|x"});
    assign();
    return model->selectedIDs().empty();
  };
  EXPECT_FALSE(reloaded([&] { model->setMailbox(Mailbox::inbox); }));
  EXPECT_TRUE(reloaded([&] { model->setMailbox(Mailbox::sent); }));
  EXPECT_FALSE(reloaded([&] { model->setAccountFilter(std::nullopt); }));
  EXPECT_TRUE(reloaded([&] { model->setAccountFilter("acct"); }));
  EXPECT_FALSE(reloaded([&] { model->setUnreadOnly(false); }));
  EXPECT_TRUE(reloaded([&] { model->setUnreadOnly(true); }));
  EXPECT_FALSE(reloaded([&] { model->setInboxSplit(model->inboxSplit()); }));
  EXPECT_TRUE(reloaded([&] { model->setInboxSplit(InboxSplit::all); }));
  EXPECT_EQ(Settings::standard().string("inboxSplit"), "all");
  EXPECT_TRUE(reloaded([&] { model->setSearchText("   "); }));
  EXPECT_FALSE(reloaded([&] { model->setSearchText("   "); }));
  ASSERT_TRUE(waitUntil([&] { return !model->accounts().empty(); }));
  EXPECT_EQ(model->listTitle(), "Sent · acct");  // blank search: still the mailbox's title

  // The mailbox again: the side views close, nothing else happens.
  model->setShowsSubscriptions(true);
  model->setShowsAssistant(true);
  model->setIsTriaging(true);
  EXPECT_FALSE(reloaded([&] { model->setMailbox(Mailbox::sent); }));
  EXPECT_FALSE(model->showsSubscriptions());
  EXPECT_FALSE(model->showsAssistant());
  EXPECT_TRUE(model->isTriaging());
  model->setMailbox(Mailbox::archive);
  EXPECT_FALSE(model->isTriaging());
}

TEST_F(ListTest, ChangingTheMailboxClearsFolderAndSelectionAndResetShowsTheInbox) {
  auto folder = store().saveFolders("acct", {{"Projects", FolderRole::other}}).back();
  model->setFolder(folder);
  model->setSelectedThreadID("acct|a");
  model->setMailbox(Mailbox::archive);
  EXPECT_EQ(model->folder(), std::nullopt);
  EXPECT_EQ(model->selectedThreadID(), std::nullopt);

  model->setMailbox(Mailbox::inbox);
  model->setFolder(folder);
  model->setAccountFilter("acct");
  model->setSearchText("from:anna");
  model->setUnreadOnly(true);
  model->setStarredOnly(true);
  model->resetToInbox();
  EXPECT_EQ(model->mailbox(), Mailbox::inbox);
  EXPECT_EQ(model->folder(), folder);  // already the inbox: the folder stays
  EXPECT_EQ(model->accountFilter(), std::nullopt);
  EXPECT_EQ(model->searchText(), "");
  EXPECT_FALSE(model->unreadOnly());
  EXPECT_TRUE(model->starredOnly());
}

TEST_F(ListTest, PinnedRowsComeFirstOnceAndVersionCountsRealChanges) {
  Store::Snapshot snapshot;
  snapshot.threads = {row("a"), row("b"), row("c")};
  snapshot.pinned = {row("c"), row("a")};
  int threadSignals = 0;
  QObject::connect(model.get(), &AppModel::threadsChanged, [&] { ++threadSignals; });
  model->apply(snapshot);
  EXPECT_EQ(ids(model->threads()), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(model->pinnedIDs(), (std::set<std::string>{"acct|a", "acct|c"}));
  EXPECT_EQ(model->version(), 1);
  model->apply(snapshot);
  EXPECT_EQ(model->version(), 1);
  EXPECT_EQ(threadSignals, 1);
  snapshot.pinned.clear();
  model->apply(snapshot);
  EXPECT_EQ(ids(model->threads()), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(model->version(), 2);
}

TEST_F(ListTest, TheLimitPagesByThreeHundred) {
  Store::Snapshot snapshot;
  snapshot.threads = rows(299);
  model->apply(snapshot);
  EXPECT_TRUE(model->isListComplete());
  model->loadMore();
  EXPECT_EQ(model->listLimit(), 300);

  snapshot.threads = rows(300);
  snapshot.pinned = {row("pinned elsewhere")};  // pinned rows do not count
  model->apply(snapshot);
  EXPECT_FALSE(model->isListComplete());
  model->setSelectedIDs({"acct|t1"});
  model->loadMore();
  EXPECT_EQ(model->listLimit(), 600);
  EXPECT_EQ(model->threadQuery().limit, 600);
  EXPECT_EQ(model->selectedIDs(), (std::set<std::string>{"acct|t1"}));  // paging keeps the selection
  model->setSearchText("x");
  EXPECT_EQ(model->listLimit(), 300);
}

TEST_F(ListTest, TheObservationFollowsTheStoreAndTheOpenRow) {
  message(inbox, "a", {.subject = "First"});
  message(archive, "b");
  ASSERT_TRUE(reloadAndWait(1));
  EXPECT_EQ(model->threads()[0].subject, "First");
  EXPECT_EQ(model->accounts().size(), 1u);
  EXPECT_EQ(model->counts().inboxUnreadByAccount.at("acct"), 1);

  model->setSelectedThreadID("acct|a");
  ASSERT_TRUE(model->openThread());
  message(inbox, "a", {.subject = "Second", .date = kNow - 10});
  ASSERT_TRUE(waitUntil([&] { return model->openThread()->messageCount == 2; }));
  EXPECT_EQ(model->threads()[0].messageCount, 2);

  message(inbox, "c");
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 2; }));
  model->setMailbox(Mailbox::archive);
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1 && model->threads()[0].threadKey == "b"; }));
}

// Keystrokes of a search: a write between two of them shows in the next
// snapshot's counts, and of texts typed faster than snapshots come only the
// last one's list is shown.
TEST_F(ListTest, KeystrokesOfASearch) {
  auto unread = message(inbox, "a", {.subject = "meeting notes"});
  message(inbox, "b", {.subject = "meetup", .seen = true});
  model->setSearchText("mee");
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 2; }));
  EXPECT_EQ(model->count(Mailbox::inbox), 1);

  store().setSeen(true, {unread});
  model->setSearchText("meet");
  ASSERT_TRUE(waitUntil([&] { return model->count(Mailbox::inbox) == 0; }));
  for (const auto& [account, unreadCount] : model->counts().inboxUnreadByAccount) EXPECT_EQ(unreadCount, 0) << account;
  EXPECT_TRUE(model->latestUnread().empty());

  std::vector<size_t> shown;
  QObject::connect(model.get(), &AppModel::snapshotApplied, [&] { shown.push_back(model->threads().size()); });
  for (const char* text : {"meeti", "meetin", "meeting", "meetu"}) model->setSearchText(text);
  ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
  testing::processEventsFor(200ms);
  EXPECT_EQ(shown, std::vector<size_t>{1});
  ASSERT_EQ(model->threads().size(), 1u);
  EXPECT_EQ(model->threads()[0].threadKey, "b");
}

// Another list is read first as far as one screen holds, then to the limit
// on the next turn; the same list read again keeps all its rows throughout.
TEST_F(ListTest, AnotherListShowsItsFirstScreenFirst) {
  const size_t total = AppModel::kFirstScreen + 10;
  for (size_t i = 0; i < total; ++i)
    message(inbox, "t" + std::to_string(i), {.subject = "report", .date = kNow - 60 - static_cast<double>(i)});
  ASSERT_TRUE(reloadAndWait(total));
  using Shown = std::vector<std::pair<size_t, bool>>;  // rows, complete
  Shown shown;
  QObject::connect(model.get(), &AppModel::snapshotApplied,
                   [&] { shown.emplace_back(model->threads().size(), model->isListComplete()); });
  model->setSearchText("report");
  ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
  EXPECT_EQ(shown, (Shown{{AppModel::kFirstScreen, false}, {total, true}}));
  EXPECT_EQ(model->threads()[0].threadKey, "t0");

  shown.clear();
  model->reload(false);  // as a snooze ending reloads
  ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
  testing::processEventsFor(100ms);
  EXPECT_EQ(shown, (Shown{{total, true}}));
}

TEST_F(ListTest, AFailedSnapshotReadKeepsTheLastList) {
  message(inbox, "a");
  ASSERT_TRUE(reloadAndWait(1));
  auto version = model->version();
  // The next computation fails: the observation ends, the list stays.
  store().writer().write([](sql::Connection& c) { c.run("ALTER TABLE pin RENAME TO pin_gone"); });
  message(inbox, "b");
  testing::processEventsFor(200ms);
  EXPECT_EQ(model->threads().size(), 1u);
  EXPECT_EQ(model->version(), version);
}

TEST_F(ListTest, AWaitEndsWhenTheListShowsTheConversation) {
  ASSERT_TRUE(reloadAndWait(0));
  std::vector<bool> reports;
  auto wait = model->waitUntil(5s, [&] { return !model->threads().empty(); },
                               [&](bool held) { reports.push_back(held); });
  ASSERT_TRUE(wait);
  message(inbox, "a");
  ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
  testing::processEventsFor(50ms);
  EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST_F(ListTest, OutboxAndFoldersAreReadWithEachSnapshot) {
  auto outgoing = [](const char* subject, std::optional<Date> scheduledFor = std::nullopt) {
    OutgoingMessage made;
    made.accountID = "acct";
    made.subject = subject;
    made.scheduledFor = scheduledFor;
    return made;
  };
  auto failedID = store().enqueueOutgoing(outgoing("Failed"), Date::fromUnix(kNow));
  store().enqueueOutgoing(outgoing("Later", Date::fromUnix(kNow + 3600)), Date::fromUnix(kNow + 3600));
  store().enqueueOutgoing(outgoing("Now"), Date::fromUnix(kNow + 5));
  store().setOutgoingError(failedID, "The server refused the message.");
  store().saveFolders("acct", {{"Projects", FolderRole::other}});
  model->reload(false);
  ASSERT_TRUE(waitUntil([&] { return !model->failedSends().empty(); }));
  ASSERT_EQ(model->failedSends().size(), 1u);
  EXPECT_EQ(model->failedSends()[0].message.subject, "Failed");
  ASSERT_EQ(model->scheduled().size(), 1u);
  EXPECT_EQ(model->scheduled()[0].message.subject, "Later");
  ASSERT_EQ(model->userFolders().size(), 1u);
  EXPECT_EQ(model->userFolders()[0].name(), "Projects");
}

TEST_F(ListTest, ASnoozeEndReloadsOneSecondLaterAndArrangesTheNext) {
  auto first = message(inbox, "a");
  auto second = message(inbox, "b");
  store().snooze({first}, Date::fromUnix(kNow + 10));
  store().snooze({second}, Date::fromUnix(kNow + 100));
  ASSERT_TRUE(reloadAndWait(0));
  EXPECT_EQ(timers->pendingDelays(), std::vector<double>{11});

  timers->advance(10.5);
  EXPECT_TRUE(model->threads().empty());
  timers->advance(0.5);  // 11 seconds: the list reloads and shows the woken conversation
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1; }));
  EXPECT_EQ(model->threads()[0].threadKey, "a");
  EXPECT_EQ(timers->pendingDelays(), std::vector<double>{90});

  // Every reload replaces the wake; without a snooze none is left.
  store().snooze({second}, std::nullopt);
  model->reload(false);
  EXPECT_TRUE(timers->pendingDelays().empty());
}

TEST_F(ListTest, TheLauncherBadge) {
  struct Case {
    int unread;
    bool setting;
    std::string label;
    long long count;
  };
  const Case cases[] = {{999, true, "999", 999}, {1000, true, "999+", 1000}, {0, true, "", 0}, {5, false, "", 0}};
  for (const auto& c : cases) {
    setSetting("showDockBadge", c.setting);
    Store::Snapshot snapshot;
    snapshot.counts.inboxUnreadByAccount = {{"acct", c.unread - c.unread / 3}, {"other", c.unread / 3}};
    model->apply(snapshot);
    EXPECT_EQ(model->dockBadgeLabel(), c.label) << c.unread;
    EXPECT_EQ(desktop->badges.back(), c.count) << c.unread;
    EXPECT_EQ(model->totalInboxUnread(), c.unread);
  }
}

TEST_F(ListTest, TitlesAndBadges) {
  Store::Snapshot snapshot;
  snapshot.accounts = store().accounts();
  snapshot.counts.unreadByRole = {{FolderRole::inbox, 4}, {FolderRole::drafts, 2}};
  snapshot.counts.snoozed = 3;
  snapshot.counts.followUpsDue = 1;
  model->apply(snapshot);

  EXPECT_EQ(model->listTitle(), "Inbox");
  model->setAccountFilter("acct");
  EXPECT_EQ(model->listTitle(), "Inbox · acct");
  model->setAccountFilter("gone");
  EXPECT_EQ(model->listTitle(), "Inbox");
  model->setFolder(store().saveFolders("acct", {{"Work/Projects", FolderRole::other}}).back());
  EXPECT_EQ(model->listTitle(), "Projects");
  model->setSearchText(" invoice ");
  EXPECT_EQ(model->listTitle(), "Search");

  const std::pair<Mailbox, int> badges[] = {{Mailbox::inbox, 4},   {Mailbox::drafts, 2}, {Mailbox::junk, 0},
                                            {Mailbox::snoozed, 3}, {Mailbox::waiting, 1}, {Mailbox::starred, 0},
                                            {Mailbox::sent, 0},    {Mailbox::archive, 0}, {Mailbox::trash, 0}};
  for (auto [mailbox, expected] : badges) EXPECT_EQ(model->count(mailbox), expected) << rawValue(mailbox);
  EXPECT_EQ(model->countFor("snoozed"), 3);
  EXPECT_EQ(model->countFor("nonsense"), 0);
}

TEST(StatusLineTest, TheMostPressingStateWins) {
  using S = SyncStatus;
  struct Case {
    bool demo;
    MailEngine::StatusMap statuses;
    std::vector<std::string> running;  // accounts the engine runs
    StatusLine expected;
  };
  const Case cases[] = {
      {true, {{"a", S::authFailed("x")}}, {"a"}, {"Sample mail", Tone::warning, false}},
      {false, {{"a", S::authFailed("x")}, {"b", S::syncing()}}, {}, {"An account needs attention", Tone::danger, false}},
      {false, {{"a", S::syncing()}, {"b", S::offline("y")}}, {}, {"Offline · changes will sync", Tone::warning, false}},
      {false, {{"a", S::idle()}, {"b", S::syncing()}}, {}, {"Syncing", Tone::accent, true}},
      {false, {{"a", S::idle()}}, {"a"}, {"Up to date", Tone::success, false}},
      {false, {}, {}, {"Up to date", Tone::success, false}},
      // Still reading its keyring or connecting: not known to be up to date.
      {false, {}, {"a"}, {"Syncing", Tone::accent, true}},
      {false, {{"a", S::idle()}}, {"a", "b"}, {"Syncing", Tone::accent, true}},
      {false, {{"a", S::offline("y")}}, {"a", "b"}, {"Offline · changes will sync", Tone::warning, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StatusLine::make(c.demo, c.statuses, c.running), c.expected) << c.expected.text;

  MailEngine::StatusMap statuses = {{"a", S::offline("No connection.")}, {"b", S::authFailed("Wrong password.")},
                                    {"c", S::syncing()}};
  EXPECT_EQ(StatusLine::problem(statuses, "a"), "No connection.");
  EXPECT_EQ(StatusLine::problem(statuses, "b"), "Wrong password.");
  EXPECT_EQ(StatusLine::problem(statuses, "c"), std::nullopt);
  EXPECT_EQ(StatusLine::problem(statuses, "gone"), std::nullopt);
}

}  // namespace
}  // namespace quillmere
