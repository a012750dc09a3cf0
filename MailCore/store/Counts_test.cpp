#include <gtest/gtest.h>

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
