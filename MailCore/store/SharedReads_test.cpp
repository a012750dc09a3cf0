// Snapshots of one query after another take the reads that do not depend on
// the query (counts, latest unread, accounts, outbox) from the last snapshot
// while they still hold: these tests change them between two snapshots.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::addTestMessage;
using Scope = ThreadQuery::Scope;

constexpr double kNow = 1'700'000'000;
constexpr auto kArrives = 5s;

class SharedReadsTest : public ::testing::TestWithParam<bool> {
 protected:
  SharedReadsTest() {
    store->setClock([this] { return Date::fromUnix(now.load()); });
    testing::addTestAccount(*store, "a", "me@a.org");
  }

  static ThreadQuery query(const std::string& word, std::optional<std::string> accountID = std::nullopt) {
    SearchQuery search;
    if (!word.empty()) search.terms = {word};
    return ThreadQuery(Scope::role(FolderRole::inbox), std::move(accountID), false, search, std::nullopt, 300);
  }
  // The first snapshot of a stream of its own, as a new keystroke takes it.
  Store::Snapshot snapshot(const ThreadQuery& query) {
    auto stream = store->observe(query);
    auto value = stream.next(kArrives);
    EXPECT_TRUE(value);
    return value ? *value : Store::Snapshot{};
  }
  std::int64_t add(const std::string& account, std::int64_t folder, const std::string& thread,
                   std::optional<double> snoozedUntil = std::nullopt) {
    return addTestMessage(*store, {.accountID = account, .folderID = folder, .threadKey = thread, .subject = "meeting",
                                   .fromEmail = "ann@x.org", .date = kNow - 100, .snoozedUntil = snoozedUntil});
  }
  void enqueueOutgoing() {
    OutgoingMessage message;
    message.accountID = "a";
    store->enqueueOutgoing(message, Date::fromUnix(kNow + 3600));
  }
  static int inboxUnread(const Store::Snapshot& snapshot) {
    auto found = snapshot.counts.unreadByRole.find(FolderRole::inbox);
    return found == snapshot.counts.unreadByRole.end() ? 0 : found->second;
  }

  std::atomic<double> now = kNow;
  quillmere::testing::TempDir dir;
  std::unique_ptr<Store> store =
      GetParam() ? std::make_unique<Store>(dir / "mail.sqlite") : std::make_unique<Store>(std::nullopt);
  std::int64_t inbox = testing::addTestFolder(*store, "a", "INBOX", FolderRole::inbox);
};

TEST_P(SharedReadsTest, AWriteBetweenTwoQueriesShowsInTheSecond) {
  auto row = add("a", inbox, "t");
  struct Case {
    std::string name;
    std::function<void()> write;
    std::function<bool(const Store::Snapshot&)> shows;
  };
  std::vector<Case> cases = {
      {"read", [&] { store->setSeen(true, {row}); },
       [](const auto& s) { return inboxUnread(s) == 0 && s.latestUnread.empty() && s.latestUnreadPeople.empty(); }},
      {"account", [&] { testing::addTestAccount(*store, "b", "me@b.org"); },
       [](const auto& s) { return s.accounts.size() == 2; }},
      {"outbox", [&] { enqueueOutgoing(); },
       [](const auto& s) { return s.outboxCount == 1 && !s.outboxState.empty(); }},
      {"follow-up", [&] { store->setFollowUp("a", "<sent@a.org>", Date::fromUnix(kNow - 1)); },
       [](const auto& s) { return s.counts.followUpsDue == 1; }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.shows(snapshot(query("meeting")))) << c.name;
    c.write();
    EXPECT_TRUE(c.shows(snapshot(query("meetin")))) << c.name << ": the next keystroke's snapshot";
  }
}

TEST_P(SharedReadsTest, TimeAloneEndsASnoozeOrBringsAFollowUpDue) {
  add("a", inbox, "t");
  add("a", inbox, "snoozed", kNow + 60);
  store->setFollowUp("a", "<sent@a.org>", Date::fromUnix(kNow + 30));

  auto first = snapshot(query(""));
  EXPECT_EQ(inboxUnread(first), 1);
  EXPECT_EQ(first.counts.snoozed, 1);
  EXPECT_EQ(first.counts.followUpsDue, 0);

  now = kNow + 20;  // nothing falls due yet
  EXPECT_EQ(snapshot(query("m")).counts, first.counts);

  now = kNow + 30;
  EXPECT_EQ(snapshot(query("me")).counts.followUpsDue, 1);

  now = kNow + 60;
  auto woken = snapshot(query("mee"));
  EXPECT_EQ(inboxUnread(woken), 2);
  EXPECT_EQ(woken.counts.snoozed, 0);
  EXPECT_EQ(woken.latestUnread.size(), 2u);
}

TEST_P(SharedReadsTest, CountsFollowTheAccountFilter) {
  testing::addTestAccount(*store, "b", "me@b.org");
  add("a", inbox, "t");
  add("b", testing::addTestFolder(*store, "b", "INBOX", FolderRole::inbox), "u");
  EXPECT_EQ(inboxUnread(snapshot(query("meeting", "a"))), 1);
  EXPECT_EQ(inboxUnread(snapshot(query("meeting"))), 2);
  EXPECT_EQ(inboxUnread(snapshot(query("meeting", "b"))), 1);
}

// A snapshot that took the outbox from the last one never read that table,
// and must still follow it.
TEST_P(SharedReadsTest, ASnapshotFollowsTheTablesOfReadsItTook) {
  add("a", inbox, "t");
  snapshot(query("meeting"));
  auto stream = store->observe(query("meetin"));
  auto before = stream.next(kArrives);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->outboxCount, 0);

  enqueueOutgoing();
  auto after = stream.next(kArrives);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->outboxCount, 1);
  EXPECT_EQ(after->threads, before->threads);
}

INSTANTIATE_TEST_SUITE_P(Storage, SharedReadsTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnDisk" : "InMemory"; });

}  // namespace
}  // namespace quillmere
