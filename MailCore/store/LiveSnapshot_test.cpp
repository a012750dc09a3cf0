// Random writes against live snapshots: after each write, every observed
// query's newest snapshot must equal the snapshot computed from scratch.
// Whatever a live snapshot keeps between computations (reads shared across
// queries, the unread conversations of the counts, the summaries of listed
// conversations, the people rule) is thereby checked against every kind of
// change the store makes, and against time passing over snoozes' ends.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreTestAccess.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using Scope = ThreadQuery::Scope;

constexpr double kNow = 1'700'000'000;
constexpr int kWrites = 250;

// Names the fields in which two snapshots differ.
std::string difference(const Store::Snapshot& live, const Store::Snapshot& fresh) {
  std::ostringstream out;
  if (live.threads != fresh.threads) out << " threads";
  if (live.counts.inboxUnreadByCategory != fresh.counts.inboxUnreadByCategory) out << " counts.byCategory";
  if (live.counts.unreadByRole != fresh.counts.unreadByRole) out << " counts.byRole";
  if (live.counts.inboxUnreadByAccount != fresh.counts.inboxUnreadByAccount) out << " counts.byAccount";
  if (live.counts.snoozed != fresh.counts.snoozed || live.counts.followUpsDue != fresh.counts.followUpsDue) out << " counts.timed";
  if (live.accounts != fresh.accounts) out << " accounts";
  if (live.outboxCount != fresh.outboxCount || live.outboxState != fresh.outboxState) out << " outbox";
  if (live.latestUnread != fresh.latestUnread) out << " latestUnread";
  if (live.latestUnreadPeople != fresh.latestUnreadPeople) out << " latestUnreadPeople";
  if (live.pinned != fresh.pinned) out << " pinned";
  return out.str();
}

class LiveSnapshotTest : public ::testing::TestWithParam<bool> {
 protected:
  LiveSnapshotTest() {
    store->setClock([this] { return Date::fromUnix(now); });
    testing::addTestAccount(*store, "a", "me@a.org");
    testing::addTestAccount(*store, "b", "me@b.org", "alias@b.org");
    for (const char* account : {"a", "b"}) {
      for (auto role : {FolderRole::inbox, FolderRole::archive, FolderRole::junk, FolderRole::trash, FolderRole::drafts,
                        FolderRole::other}) {
        folders[account].push_back(testing::addTestFolder(*store, account, std::string(rawValue(role)), role));
      }
    }
    for (int i = 0; i < 160; ++i) addMessage();
  }

  int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  std::string account() { return pick(3) ? "a" : "b"; }
  std::string thread(const std::string& accountID) { return accountID + "t" + std::to_string(std::min(pick(40), pick(40))); }
  std::string sender(const std::string& accountID) {
    static const char* const kSenders[] = {"ann@x.org", "bob@y.org", "news@list.org", "ann@x.org"};
    return pick(5) ? kSenders[pick(4)] : "me@" + accountID + ".org";
  }

  std::int64_t addMessage() {
    std::string accountID = account();
    auto& owned = folders[accountID];
    // Half the mail in the inbox, the rest anywhere.
    std::int64_t folder = pick(2) ? owned[0] : owned[static_cast<size_t>(pick(static_cast<int>(owned.size())))];
    std::optional<double> snoozed;
    if (pick(10) == 0) snoozed = now + (pick(2) ? 600 : -600);
    return testing::addTestMessage(*store, {.accountID = accountID, .folderID = folder, .threadKey = thread(accountID),
                                            .subject = "s" + std::to_string(pick(5)), .fromEmail = sender(accountID),
                                            .date = kNow - 50'000 + ++clock * 13,
                                            .seen = pick(3) == 0, .flagged = pick(6) == 0, .automated = pick(3) == 0,
                                            .snoozedUntil = snoozed});
  }

  std::vector<std::int64_t> someRows(int most) {
    auto all = store->writer().read([](sql::Connection& c) {
      return c.all<std::int64_t>("SELECT id FROM message ORDER BY id", [](const sql::Row& row) { return row.int64(0); });
    });
    std::vector<std::int64_t> rows;
    for (int n = 1 + pick(most); n > 0 && !all.empty(); --n) rows.push_back(all[random() % all.size()]);
    return rows;
  }
  std::vector<std::int64_t> inboxRows(const std::string& accountID) {
    return store->writer().read([&](sql::Connection& c) {
      return c.all<std::int64_t>("SELECT m.id FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId) "
                                 "WHERE f.role = 'inbox' AND m.accountId = ?",
                                 [](const sql::Row& row) { return row.int64(0); }, accountID);
    });
  }
  // Takes deliveries until the live snapshot equals the one computed from
  // scratch now. Values may come one per commit or several commits at once.
  void catchUp(Stream<Store::Snapshot>& stream, Store::Snapshot& live, const ThreadQuery& query, const std::string& what) {
    auto fresh = StoreTestAccess::freshSnapshot(*store, query, Date::fromUnix(now));
    while (live != fresh) {
      auto next = stream.next(5s);
      ASSERT_TRUE(next) << what << ": live snapshot differs in" << difference(live, fresh);
      live = *next;
    }
  }

  void run(const std::string& sql, std::int64_t row) {
    store->writer().write([&](sql::Connection& c) { c.run(sql, row); });
  }

  // One write of a random kind; returns what it did.
  std::string randomWrite() {
    switch (pick(21)) {
      case 0: store->setSeen(pick(2), someRows(3)); return "seen";
      case 1: store->setSeen(pick(2), someRows(3)); return "seen";
      case 2: store->setFlagged(pick(2), someRows(2)); return "flagged";
      case 3: {
        static const FolderRole kTo[] = {FolderRole::inbox, FolderRole::archive, FolderRole::trash, FolderRole::junk};
        store->move(someRows(3), kTo[pick(4)]);
        return "move";
      }
      case 4: {
        std::optional<Date> until;
        if (pick(3)) until = Date::fromUnix(now + (pick(2) ? 300 : -900));  // 300: ends at the next step of time
        store->snooze(someRows(2), until);
        return "snooze";
      }
      case 5: {
        std::string accountID = account();
        store->setPinned(pick(3) != 0, accountID, thread(accountID));
        return "pin";
      }
      case 6:
      case 7: addMessage(); return "new message";
      case 8: store->deleteMessages(someRows(2)); return "delete";
      case 9: run("UPDATE message SET automated = 1 - automated WHERE id = ?", someRows(1)[0]); return "automated";
      case 10: {
        std::string accountID = account();
        auto row = someRows(1)[0];
        store->writer().write([&](sql::Connection& c) { c.run("UPDATE message SET fromEmail = ? WHERE id = ?", sender(accountID), row); });
        return "sender";
      }
      case 11: {
        std::string accountID = account();
        auto row = someRows(1)[0];
        store->writer().write([&](sql::Connection& c) {
          c.run("UPDATE message SET threadKey = ? WHERE id = ? AND accountId = ?", thread(accountID), row, accountID);
        });
        return "rethread";
      }
      case 12: {
        // An account's address becomes a sender's, or its own again.
        static const char* const kAddresses[] = {"me@a.org", "ann@x.org", "bob@y.org"};
        store->writer().write([&](sql::Connection& c) { c.run("UPDATE account SET address = ? WHERE id = 'a'", kAddresses[pick(3)]); });
        return "address";
      }
      case 13: {
        // Archive all, and everything back: thousands of rows in one write in real use.
        std::string accountID = account();
        auto rows = inboxRows(accountID);
        if (pick(2)) {
          store->move(rows, FolderRole::archive);
        } else {
          store->setSeen(true, rows);
        }
        return "whole inbox";
      }
      case 14: {
        auto rows = someRows(1);
        auto messageID = store->writer().read([&](sql::Connection& c) {
          return c.text("SELECT messageId FROM message WHERE id = ?", rows[0]).value_or("<none>");
        });
        if (pick(2)) {
          store->setFollowUp(account(), messageID, Date::fromUnix(kNow + (pick(2) ? -60 : 60)));
        } else {
          store->removeFollowUp("a", messageID);
        }
        return "follow-up";
      }
      case 15: {
        OutgoingMessage message;
        message.accountID = account();
        store->enqueueOutgoing(message, Date::fromUnix(kNow + 60));
        return "outbox";
      }
      case 16: {
        // A folder takes another role and gives it back later.
        static const FolderRole kRoles[] = {FolderRole::other, FolderRole::inbox, FolderRole::junk};
        store->writer().write([&](sql::Connection& c) {
          c.run("UPDATE folder SET role = ? WHERE id = ?", std::string(rawValue(kRoles[pick(3)])), folders["a"][5]);
        });
        return "folder role";
      }
      case 17:
      case 20: {
        // Time passes (snoozes end on the way), and a new message makes the
        // snapshots compute again.
        now = now + 400;
        addMessage();
        return "time passes";
      }
      case 18: {
        // Columns only a summary shows, of one of the newest rows (those the
        // summaries show).
        const char* sql = pick(2) ? "UPDATE message SET subject = subject || 'x' WHERE id = ?"
                                  : "UPDATE message SET hasAttachment = 1 - hasAttachment WHERE id = ?";
        store->writer().write([&](sql::Connection& c) {
          c.run(sql, *c.int64("SELECT id FROM message ORDER BY date DESC LIMIT 1 OFFSET ?", pick(20)));
        });
        return "subject or attachment";
      }
      default: store->setSeen(false, someRows(4)); return "unread";
    }
  }

  quillmere::testing::TempDir dir;
  std::unique_ptr<Store> store = GetParam() ? std::make_unique<Store>(dir / "mail.sqlite") : std::make_unique<Store>(std::nullopt);
  std::map<std::string, std::vector<std::int64_t>> folders;
  std::mt19937 random{20261214};
  int clock = 0;
  std::atomic<double> now{kNow};
};

TEST_P(LiveSnapshotTest, AfterEveryWriteTheLiveSnapshotIsTheFreshOne) {
  auto people = ThreadQuery(Scope::role(FolderRole::inbox), "a", false, SearchQuery(), MailCategory::people, 300);
  auto updates = ThreadQuery(Scope::role(FolderRole::inbox), std::nullopt, true, SearchQuery(), MailCategory::updates, 6);
  const std::vector<ThreadQuery> queries = {
      ThreadQuery(Scope::role(FolderRole::inbox), std::nullopt, false, SearchQuery(), std::nullopt, 300),
      people,
      updates,
      ThreadQuery(Scope::role(FolderRole::archive), "b", false, SearchQuery(), std::nullopt, 20),
      ThreadQuery(Scope::starred(), std::nullopt, false, SearchQuery(), std::nullopt, 300),
      // The folder whose role changes, and junk: lists of other kinds, one
      // short enough that conversations leave it and come back.
      ThreadQuery(Scope::folder(folders["a"][5]), std::nullopt, false, SearchQuery(), std::nullopt, 300),
      ThreadQuery(Scope::role(FolderRole::junk), std::nullopt, false, SearchQuery(), std::nullopt, 4),
  };
  std::vector<Stream<Store::Snapshot>> streams;
  std::vector<Store::Snapshot> live;
  for (const auto& query : queries) {
    streams.push_back(store->observe(query));
    auto first = streams.back().next(5s);
    ASSERT_TRUE(first);
    live.push_back(*first);
  }
  for (int write = 0; write < kWrites; ++write) {
    std::string what = randomWrite();
    // Dates are distinct here, so no tie at the limit decides the pick.
    ASSERT_EQ(StoreTestAccess::freshSnapshot(*store, queries[0], Date::fromUnix(now)).latestUnread,
              StoreTestAccess::latestUnread(*store, Date::fromUnix(now), 24))
        << "write " << write;
    for (size_t q = 0; q < queries.size(); ++q) {
      std::ostringstream where;
      where << "write " << write << " (" << what << "), query " << q;
      ASSERT_NO_FATAL_FAILURE(catchUp(streams[q], live[q], queries[q], where.str()));
    }
  }
  // Deliveries always differ from the one before, so any later one is wrong.
  for (auto& stream : streams) EXPECT_FALSE(stream.next(300ms));
}

TEST_P(LiveSnapshotTest, OneCommitChangingThousandsOfConversationsDeliversTheFreshSnapshot) {
  const auto inbox = ThreadQuery(Scope::role(FolderRole::inbox), std::nullopt, false, SearchQuery(), std::nullopt, 300);
  // 2,500 more unread inbox conversations of one message each.
  store->writer().write([&](sql::Connection& c) {
    c.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)\n"
          "INSERT INTO message (accountId, folderId, uid, messageId, threadKey, date, fromEmail)\n"
          "SELECT 'a', ?, 100000 + i, '<bulk' || i || '@x.org>', 'bulk' || i, ? + i, 'ann@x.org' FROM n",
          folders["a"][0], kNow - 10'000);
  });
  auto stream = store->observe(inbox);
  auto live = stream.next(5s);
  ASSERT_TRUE(live);
  const auto rows = inboxRows("a");
  ASSERT_GT(rows.size(), 2500u);
  store->move(rows, FolderRole::archive);
  ASSERT_NO_FATAL_FAILURE(catchUp(stream, *live, inbox, "archive all"));
  store->move(rows, FolderRole::inbox);
  ASSERT_NO_FATAL_FAILURE(catchUp(stream, *live, inbox, "back in the inbox"));
  store->setSeen(true, {rows.back()});
  ASSERT_NO_FATAL_FAILURE(catchUp(stream, *live, inbox, "one read afterwards"));
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk, LiveSnapshotTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnDisk" : "InMemory"; });

}  // namespace
}  // namespace quillmere
