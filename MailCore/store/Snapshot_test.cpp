#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::addTestMessage;
using Scope = ThreadQuery::Scope;

constexpr double kNow = 1'700'000'000;
constexpr auto kArrives = 5s;     // a value that must come
constexpr auto kQuiet = 300ms;    // how long we wait to see that none comes

class SnapshotTest : public ::testing::TestWithParam<bool> {
 protected:
  SnapshotTest() {
    store->setClock([] { return Date::fromUnix(kNow); });
    testing::addTestAccount(*store, "a", "me@a.org");
  }
  static std::unique_ptr<Store> open(bool onDisk, const quillmere::testing::TempDir& dir) {
    return onDisk ? std::make_unique<Store>(dir / "mail.sqlite") : std::make_unique<Store>(std::nullopt);
  }
  quillmere::testing::TempDir dir;
  std::unique_ptr<Store> store = open(GetParam(), dir);
  std::int64_t inbox = testing::addTestFolder(*store, "a", "INBOX", FolderRole::inbox);
  std::int64_t archive = testing::addTestFolder(*store, "a", "Archive", FolderRole::archive);
  std::int64_t projects = testing::addTestFolder(*store, "a", "Projects", FolderRole::other);

  static ThreadQuery inboxQuery() { return ThreadQuery(Scope::role(FolderRole::inbox), std::nullopt, false, SearchQuery(), std::nullopt, 300); }
  std::int64_t add(const std::string& thread, double date, bool seen = false, std::int64_t folder = 0) {
    return addTestMessage(*store, {.accountID = "a", .folderID = folder ? folder : inbox, .threadKey = thread,
                                   .fromEmail = "ann@x.org", .date = date, .seen = seen});
  }
  void run(const std::string& sql) {
    store->writer().write([&](sql::Connection& c) { c.execute(sql); });
  }
};

TEST_P(SnapshotTest, OneWriteOneSnapshotAndNothingForIrrelevantWrites) {
  auto row = add("t", kNow - 10);
  add("u", kNow - 20, true);
  auto stream = store->observe(inboxQuery());
  auto first = stream.next(kArrives);  // no write needed
  ASSERT_TRUE(first);
  EXPECT_EQ(first->threads.size(), 2u);
  EXPECT_EQ(first->counts.unreadByRole.at(FolderRole::inbox), 1);
  ASSERT_EQ(first->latestUnread.size(), 1u);
  EXPECT_EQ(first->latestUnreadPeople, (std::set<std::string>{"a|t"}));
  EXPECT_EQ(first->accounts.size(), 1u);

  store->setSeen(true, {row});
  auto second = stream.next(kArrives);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->threads[0].isUnread);
  EXPECT_EQ(second->counts.unreadByRole.count(FolderRole::inbox), 0u);
  EXPECT_TRUE(second->latestUnread.empty());
  EXPECT_TRUE(second->latestUnreadPeople.empty());
  EXPECT_FALSE(stream.next(kQuiet)) << "exactly one snapshot per change";

  run("INSERT INTO rule (id, payload, sortOrder) VALUES ('r', x'7B7D', 0)");  // a table it does not read
  EXPECT_FALSE(stream.next(kQuiet));
  run("UPDATE message SET seen = seen");  // read, but no value changes
  EXPECT_FALSE(stream.next(kQuiet));

  // Writes from another thread are seen too.
  std::thread([&] { store->writer().write([](sql::Connection& c) { c.run("INSERT INTO outbox (accountId, payload, sendAt) VALUES ('a', x'7B7D', 0)"); }); }).join();
  auto third = stream.next(kArrives);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->outboxCount, 1);
}

TEST_P(SnapshotTest, OutboxChangesThatKeepTheCountStillBringASnapshot) {
  OutgoingMessage message;
  message.accountID = "a";
  auto id = store->enqueueOutgoing(message, Date::fromUnix(kNow));
  auto stream = store->observe(inboxQuery());
  ASSERT_TRUE(stream.next(kArrives));
  // A claim, a postponed attempt, a failure and the user's retry: each
  // changes what the outbox's lists show.
  ASSERT_TRUE(store->claimOutgoing(id, Date::fromUnix(kNow)));
  EXPECT_TRUE(stream.next(kArrives));
  store->failOutgoing(id, "Mailbox full", Date::fromUnix(kNow + 60));
  EXPECT_TRUE(stream.next(kArrives));
  ASSERT_TRUE(store->claimOutgoing(id, Date::fromUnix(kNow + 60)));
  store->failOutgoing(id, "Mailbox full", std::nullopt);
  auto failed = stream.next(kArrives);
  ASSERT_TRUE(failed);
  // The claim and the failure may come as one snapshot or as two: take the last.
  while (auto later = stream.next(kQuiet)) failed = later;
  EXPECT_EQ(failed->outboxCount, 1);
  store->setOutgoingError(id, "");
  auto retried = stream.next(kArrives);
  ASSERT_TRUE(retried);
  EXPECT_NE(retried->outboxState, failed->outboxState);
  store->setOutgoingError(id, "");  // nothing changes: nothing comes
  EXPECT_FALSE(stream.next(kQuiet));
}

TEST_P(SnapshotTest, SixtyPinsShowTheFiftyNewestByInboxMail) {
  for (int i = 0; i < 60; ++i) {
    std::string thread = "p" + std::to_string(100 + i);
    add(thread, kNow - 1000 + i);
    store->setPinned(true, "a", thread);
  }
  add("p100", kNow - 1, false, archive);  // newer, but not in the inbox
  auto snapshot = store->observe(inboxQuery()).next(kArrives);
  ASSERT_TRUE(snapshot);
  ASSERT_EQ(snapshot->pinned.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(snapshot->pinned[static_cast<size_t>(i)].threadKey, "p" + std::to_string(159 - i));
}

TEST_P(SnapshotTest, PinsFollowTheListsRules) {
  add("pinned", kNow - 10);
  add("other", kNow - 5);
  store->setPinned(true, "a", "pinned");
  auto pinnedOf = [&](ThreadQuery query) {
    auto snapshot = store->observe(query).next(kArrives);
    std::vector<std::string> keys;
    for (const auto& s : snapshot->pinned) keys.push_back(s.threadKey);
    return keys;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(pinnedOf(inboxQuery()), (V{"pinned"}));
  auto updates = inboxQuery();
  updates.category = MailCategory::updates;  // the split does not apply to pins
  EXPECT_EQ(pinnedOf(updates), (V{"pinned"}));
  auto search = inboxQuery();
  search.search.terms = {"x"};
  EXPECT_TRUE(pinnedOf(search).empty());
  auto unread = inboxQuery();
  unread.unreadOnly = true;
  store->setSeen(true, store->messageRowIDs("a", "pinned", std::nullopt));
  EXPECT_TRUE(pinnedOf(unread).empty());

  // Archived: gone from the inbox pins and not shown under Archive; shown in a folder that holds it.
  store->move(store->messageRowIDs("a", "pinned", std::nullopt), archive);
  EXPECT_TRUE(pinnedOf(inboxQuery()).empty());
  EXPECT_TRUE(pinnedOf(ThreadQuery(Scope::role(FolderRole::archive), std::nullopt, false, SearchQuery(), std::nullopt, 300)).empty());
  add("pinned", kNow - 3, false, projects);
  EXPECT_EQ(pinnedOf(ThreadQuery(Scope::folder(projects), std::nullopt, false, SearchQuery(), std::nullopt, 300)), (V{"pinned"}));

  auto pinnedAt = [&] { return store->writer().read([](sql::Connection& c) { return *c.real("SELECT pinnedAt FROM pin"); }); };
  double before = pinnedAt();
  store->setClock([] { return Date::fromUnix(kNow + 100); });
  store->setPinned(true, "a", "pinned");
  EXPECT_GT(pinnedAt(), before);
  store->setPinned(false, "a", "pinned");
  store->setPinned(false, "a", "never");
  EXPECT_EQ(store->writer().read([](sql::Connection& c) { return *c.int64("SELECT COUNT(*) FROM pin"); }), 0);
}

TEST_P(SnapshotTest, MessagesOfAConversationFollowChanges) {
  auto row = add("t", kNow - 10);
  auto stream = store->observeMessages("a", "t", false);
  auto first = stream.next(kArrives);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 1u);
  EXPECT_TRUE((*first)[0].isUnread);
  store->saveBody(row, "hello", "");
  auto second = stream.next(kArrives);
  ASSERT_TRUE(second);
  EXPECT_EQ((*second)[0].text, "hello");
  store->deleteMessages({row});
  auto third = stream.next(kArrives);
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->empty());
}

// Archive with nothing to list (empty, or with the unread filter and only
// read mail): the list comes, empty, and the stream goes on to list what is
// archived next and to empty again when its Undo takes it back.
TEST_P(SnapshotTest, AnArchiveWithNothingToListStaysObserved) {
  using Keys = std::vector<std::string>;
  auto listed = [](const std::optional<Store::Snapshot>& snapshot) {
    Keys keys;
    if (snapshot)
      for (const auto& summary : snapshot->threads) keys.push_back(summary.threadKey);
    return keys;
  };
  for (bool unreadOnly : {false, true}) {
    SCOPED_TRACE(unreadOnly ? "unread only" : "all");
    const std::string thread = unreadOnly ? "unread" : "any";
    auto row = add(thread, kNow - 10);
    if (unreadOnly) add("read", kNow - 20, true, archive);
    ThreadQuery query(Scope::role(FolderRole::archive), std::nullopt, unreadOnly, SearchQuery(), std::nullopt, 300);
    auto stream = store->observe(query);
    auto first = stream.next(kArrives);
    ASSERT_TRUE(first);
    EXPECT_EQ(listed(first), Keys{});

    auto moved = store->move(std::vector<std::int64_t>{row}, FolderRole::archive);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(listed(stream.next(kArrives)), Keys{thread});
    store->move(row, moved[0].previousFolderID);  // Undo
    EXPECT_EQ(listed(stream.next(kArrives)), Keys{});
    EXPECT_FALSE(stream.isEnded());
  }
}

TEST_P(SnapshotTest, AFailedComputationEndsTheStream) {
  add("t", kNow - 10);
  auto stream = store->observe(inboxQuery());
  ASSERT_TRUE(stream.next(kArrives));
  // A damaged file: a table the snapshot reads is gone (the update makes the commit count).
  run("DROP TABLE pin; UPDATE account SET name = name");
  EXPECT_THROW(stream.next(kArrives), std::exception);
  EXPECT_FALSE(stream.next(kQuiet));
  EXPECT_TRUE(stream.isEnded());
}

TEST_P(SnapshotTest, AConsumerThatStopsEarlyLeavesNothingRunning) {
  add("t", kNow - 10);
  auto threads = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
  };
  auto before = threads();
  for (int i = 0; i < 20; ++i) {
    auto stream = store->observe(inboxQuery());
    if (i % 2) {
      ASSERT_TRUE(stream.next(kArrives));
    }
    store->setPinned(i % 3 == 0, "a", "t");
  }  // each stream is dropped here, mid-computation or idle
  EXPECT_EQ(threads(), before);
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk, SnapshotTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnDisk" : "InMemory"; });

}  // namespace
}  // namespace quillmere
