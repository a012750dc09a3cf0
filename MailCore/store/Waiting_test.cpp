/*
 * Checks which conversations the waiting scope of Store::threads lists and in what order, using
 * accounts "a" and "b". Rows come from mine and theirs, dated in days before kNow, and waiting
 * returns each result as account:threadKey. Follow-ups are written straight into their table by
 * followUp, which refers to a message by the ID that mine derives from the thread name.
 */
#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestMessage;

constexpr double kNow = 1'700'000'000;
constexpr double kDay = 86400;

class WaitingTest : public ::testing::Test {
 protected:
  WaitingTest() {
    testing::addTestAccount(store, "a", "me@a.org", "Alias@A.org");
    testing::addTestAccount(store, "b", "me@b.org");
  }
  Store store{std::nullopt};
  std::int64_t inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t sent = testing::addTestFolder(store, "a", "Sent", FolderRole::sent);
  std::int64_t drafts = testing::addTestFolder(store, "a", "Drafts", FolderRole::drafts);
  std::int64_t trash = testing::addTestFolder(store, "a", "Trash", FolderRole::trash);
  std::int64_t sentB = testing::addTestFolder(store, "b", "Sent", FolderRole::sent);

  // Folder 0 stands for the sent folder of "a"; only sentB puts the row in account "b". The
  // message ID is the thread name in brackets, so mine("old", 31) can be followed up as <old@x>.
  void mine(const std::string& thread, double daysAgo, std::int64_t folder = 0, const std::string& from = "me@a.org") {
    addTestMessage(store, {.accountID = folder == sentB ? "b" : "a", .folderID = folder ? folder : sent,
                           .messageID = "<" + thread + "@x>", .threadKey = thread,
                           .fromEmail = from, .date = kNow - daysAgo * kDay, .seen = true});
  }
  void theirs(const std::string& thread, double daysAgo, std::int64_t folder = 0) {
    addTestMessage(store, {.accountID = "a", .folderID = folder ? folder : inbox, .threadKey = thread, .fromEmail = "ann@x.org",
                           .date = kNow - daysAgo * kDay});
  }
  std::vector<std::string> waiting(std::optional<std::string> account = std::nullopt, int limit = 50) {
    ThreadQuery query(ThreadQuery::Scope::waiting(), account, false, SearchQuery(), std::nullopt, limit);
    std::vector<std::string> keys;
    for (const auto& s : store.threads(query, Date::fromUnix(kNow))) keys.push_back(s.accountID + ":" + s.threadKey);
    return keys;
  }
  void followUp(const std::string& account, const std::string& messageID) {
    store.writer().write([&](sql::Connection& c) {
      c.run("INSERT INTO followup (accountId, messageId, remindAt, createdAt) VALUES (?, ?, ?, 0)", account, messageID, kNow + kDay);
    });
  }
};

// "answered" is out because their reply, 9 days ago, is newer than the user's at 10. "draftNewer"
// and "trashNewer" stay in since newer rows in drafts and trash do not count, and "old" lies just
// past the 30 days. The alias matches in spite of its letter case.
TEST_F(WaitingTest, TheUserWroteLast) {
  theirs("answered", 12);
  mine("answered", 10);
  theirs("answered", 9);
  theirs("pending", 12);
  mine("pending", 10);
  mine("alias", 3, 0, "ALIAS@a.org");
  mine("draftNewer", 5);
  addTestMessage(store, {.accountID = "a", .folderID = drafts, .threadKey = "draftNewer", .date = kNow - kDay});
  mine("trashNewer", 6);
  theirs("trashNewer", 1, trash);
  mine("old", 31);
  EXPECT_EQ(waiting(), (std::vector<std::string>{"a:alias", "a:draftNewer", "a:trashNewer", "a:pending"}));
}

TEST_F(WaitingTest, FollowUpsReachBackFurtherAndFilterByAccount) {
  mine("old", 31);
  mine("oldB", 40, sentB, "me@b.org");
  // At 31 and 40 days both sent rows are too old to be found without a follow-up.
  EXPECT_TRUE(waiting().empty());
  followUp("a", "<old@x>");
  followUp("b", "<oldB@x>");
  // No message has this ID, so the join yields no row and the result is unaffected.
  followUp("a", "<unknown@x>");
  EXPECT_EQ(waiting(), (std::vector<std::string>{"a:old", "b:oldB"}));
  EXPECT_EQ(waiting("b"), (std::vector<std::string>{"b:oldB"}));
}

TEST_F(WaitingTest, LimitKeepsTheNewestLastMessages) {
  // Conversation i: sent i+1 days ago; the user's newest non-sent message (a
  // note in the inbox from the account itself) orders the cut.
  for (int i = 0; i < 25; ++i) {
    // t100 was sent 20 days ago and has its note 2.5 days ago; t124 was sent 8 days ago and has
    // its note 0.1 days ago. Both orders therefore agree, and a limit of 20 drops t100 to t104.
    std::string thread = "t" + std::to_string(100 + i);
    mine(thread, 20 - i * 0.5);
    addTestMessage(store, {.accountID = "a", .folderID = inbox, .threadKey = thread, .fromEmail = "me@a.org",
                           .date = kNow - (25 - i) * 0.1 * kDay, .seen = true});
  }
  auto kept = waiting(std::nullopt, 20);
  ASSERT_EQ(kept.size(), 20u);
  // The 20 kept are the 20 with the newest last message; they are listed by their newest sent message.
  EXPECT_EQ(kept.front(), "a:t124");
  EXPECT_EQ(kept.back(), "a:t105");
}

// Their message alone makes no candidate, so the list ends up empty before any sender is compared.
TEST_F(WaitingTest, NothingToDoWithoutSentMailOrFollowUps) {
  theirs("x", 1);
  EXPECT_TRUE(waiting().empty());
}

}  // namespace
}  // namespace quillmere
