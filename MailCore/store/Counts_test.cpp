#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestMessage;

constexpr double kNow = 1'700'000'000;

class CountsTest : public ::testing::Test {
 protected:
  CountsTest() {
    testing::addTestAccount(store, "a", "me@a.org");
    testing::addTestAccount(store, "b", "me@b.org");
  }
  Store store{std::nullopt};
  std::int64_t inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t archive = testing::addTestFolder(store, "a", "Archive", FolderRole::archive);
  std::int64_t junk = testing::addTestFolder(store, "a", "Junk", FolderRole::junk);
  std::int64_t inboxB = testing::addTestFolder(store, "b", "INBOX", FolderRole::inbox);

  MailboxCounts counts(std::optional<std::string> account = std::nullopt, double now = kNow) {
    return store.counts(account, Date::fromUnix(now));
  }
};

TEST_F(CountsTest, UnreadConversationsAreCountedOnce) {
  for (int i = 0; i < 3; ++i) addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = "t", .fromEmail = "ann@x.org"});
  addTestMessage(store, {.accountID = "a", .folderID = junk, .threadKey = "t"});
  addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = "news", .automated = true});
  addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = "read", .seen = true});
  addTestMessage(store, {.accountID = "b", .folderID = inboxB, .threadKey = "bt", .fromEmail = "me@b.org"});
  auto all = counts();
  EXPECT_EQ(all.unreadByRole, (std::map<FolderRole, int>{{FolderRole::inbox, 3}, {FolderRole::junk, 1}}));
  EXPECT_EQ(all.inboxUnreadByAccount, (std::map<std::string, int>{{"a", 2}, {"b", 1}}));
  EXPECT_EQ(all.inboxUnreadByCategory, (std::map<MailCategory, int>{{MailCategory::people, 1}, {MailCategory::updates, 2}}));

  // The filter narrows everything but the per-account map and the snoozes.
  auto onlyB = counts("b");
  EXPECT_EQ(onlyB.unreadByRole, (std::map<FolderRole, int>{{FolderRole::inbox, 1}}));
  EXPECT_EQ(onlyB.inboxUnreadByAccount, all.inboxUnreadByAccount);
  EXPECT_EQ(onlyB.inboxUnreadByCategory, (std::map<MailCategory, int>{{MailCategory::people, 0}, {MailCategory::updates, 1}}));

  auto nobody = counts("nobody");
  EXPECT_TRUE(nobody.unreadByRole.empty());
  EXPECT_EQ(nobody.inboxUnreadByCategory, (std::map<MailCategory, int>{{MailCategory::people, 0}, {MailCategory::updates, 0}}));
  EXPECT_EQ(nobody.inboxUnreadByAccount, all.inboxUnreadByAccount);
}

TEST_F(CountsTest, SnoozesAndPendingMovesDecide) {
  addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = "later", .snoozedUntil = kNow + 86400});
  addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = "moved", .pendingFolderID = archive});
  addTestMessage(store, {.accountID = "b", .folderID = inboxB, .threadKey = "bsnooze", .snoozedUntil = kNow + 5});
  auto now = counts("a");
  EXPECT_EQ(now.unreadByRole.count(FolderRole::inbox), 0u);
  EXPECT_EQ(now.snoozed, 2);  // every account
  auto tomorrow = counts("a", kNow + 86400);
  EXPECT_EQ(tomorrow.unreadByRole.at(FolderRole::inbox), 1);
  EXPECT_EQ(tomorrow.snoozed, 0);
}

// The counts read the indexes that answer them, in their order: whatever
// the number of unread conversations, no statement takes a list of them,
// sorts, or passes over the message table. A list of thousands of keys
// handed back to SQLite cost more than all the rest at 100,000 messages.
TEST_F(CountsTest, ReadTheIndexesInTheirOrderWithoutListsOfConversations) {
  for (int i = 0; i < 300; ++i) {
    const bool fromPerson = i % 3 == 0;
    addTestMessage(store, {.accountID = i % 2 ? "a" : "b", .folderID = i % 2 ? (i % 5 ? inbox : junk) : inboxB,
                           .threadKey = "t" + std::to_string(i), .fromEmail = fromPerson ? "ann@x.org" : "me@a.org",
                           .automated = i % 7 == 0});
  }
  struct Traced {
    std::vector<std::string> sql;
    int mostArguments = 0;
  } traced;
  store.writer().read([&](sql::Connection& c) {
    sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, [](unsigned, void* context, void* statement, void*) {
      auto* into = static_cast<Traced*>(context);
      auto* stmt = static_cast<sqlite3_stmt*>(statement);
      const std::string sql = sqlite3_sql(stmt);
      if (sql.rfind("BEGIN", 0) == 0 || sql.rfind("COMMIT", 0) == 0 || sql.rfind("ROLLBACK", 0) == 0) return 0;
      into->sql.push_back(sql);
      into->mostArguments = std::max(into->mostArguments, sqlite3_bind_parameter_count(stmt));
      return 0;
    }, &traced);
  });
  const MailboxCounts all = counts();
  store.writer().read([](sql::Connection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); });

  EXPECT_EQ(all.unreadByRole.at(FolderRole::inbox), 270);
  EXPECT_EQ(all.unreadByRole.at(FolderRole::junk), 30);
  EXPECT_EQ(all.inboxUnreadByAccount, (std::map<std::string, int>{{"a", 120}, {"b", 150}}));
  EXPECT_EQ(all.inboxUnreadByCategory.at(MailCategory::people), 76);  // every third, not automated, not in junk
  EXPECT_LE(traced.mostArguments, 2);
  ASSERT_FALSE(traced.sql.empty());
  for (const std::string& statement : traced.sql) {
    std::string plan;
    store.writer().read([&](sql::Connection& c) {
      c.each("EXPLAIN QUERY PLAN " + statement, [&](const sql::Row& r) { plan += r.text(3) + "\n"; });
    });
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statement << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN m\n"), std::string::npos) << statement << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN message\n"), std::string::npos) << statement << "\n" << plan;
  }
}

TEST_F(CountsTest, DraftsAndFollowUps) {
  EXPECT_EQ(counts().unreadByRole.count(FolderRole::drafts), 0u);
  auto drafts = testing::addTestFolder(store, "a", "Drafts", FolderRole::drafts);
  EXPECT_EQ(counts().unreadByRole.at(FolderRole::drafts), 0);
  addTestMessage(store, {.accountID = "a", .folderID = drafts, .seen = true});
  addTestMessage(store, {.accountID = "a", .folderID = drafts, .pendingFolderID = archive});  // moved away
  addTestMessage(store, {.accountID = "a", .folderID = inbox, .seen = true, .pendingFolderID = drafts});
  EXPECT_EQ(counts().unreadByRole.at(FolderRole::drafts), 2);
  EXPECT_EQ(counts("b").unreadByRole.count(FolderRole::drafts), 0u);

  store.writer().write([](sql::Connection& c) {
    c.run("INSERT INTO followup (accountId, messageId, remindAt, createdAt) VALUES ('a', '<1@x>', ?, 0)", kNow);
    c.run("INSERT INTO followup (accountId, messageId, remindAt, createdAt) VALUES ('a', '<2@x>', ?, 0)", kNow + 1);
    c.run("INSERT INTO followup (accountId, messageId, remindAt, createdAt) VALUES ('b', '<3@x>', ?, 0)", kNow - 1);
  });
  EXPECT_EQ(counts().followUpsDue, 2);
  EXPECT_EQ(counts("a").followUpsDue, 1);
  EXPECT_EQ(MailboxCounts(), (MailboxCounts{}));
}

}  // namespace
}  // namespace quillmere
