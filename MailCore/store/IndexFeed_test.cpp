#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestAccount;
using testing::addTestFolder;
using testing::addTestMessage;

class IndexFeedTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};
  std::int64_t inbox = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t sent = addTestFolder(store, "a", "Sent", FolderRole::sent);
  std::int64_t drafts = addTestFolder(store, "a", "Drafts", FolderRole::drafts);
  std::int64_t trash = addTestFolder(store, "a", "Trash", FolderRole::trash);

  std::vector<std::int64_t> toIndex(int limit = 100) {
    std::vector<std::int64_t> ids;
    for (const auto& item : store.messagesToIndex(limit)) ids.push_back(item.rowID);
    return ids;
  }
  std::vector<std::int64_t> newMail(std::int64_t after, double since = 0) {
    std::vector<std::int64_t> ids;
    for (const auto& mail : store.newInboxMail(after, Date::fromUnix(since))) ids.push_back(mail.rowID);
    return ids;
  }
};

TEST_F(IndexFeedTest, OffersStoredBodiesOutsideTrashNewestFirst) {
  auto older = addTestMessage(store, {.folderID = inbox, .date = 100, .bodyState = 1});
  auto newer = addTestMessage(store, {.folderID = sent, .date = 200, .bodyState = 2, .snippet = "s"});
  auto noBody = addTestMessage(store, {.folderID = inbox, .date = 300});
  addTestMessage(store, {.folderID = trash, .date = 400, .bodyState = 1});
  auto movedToTrash = addTestMessage(store, {.folderID = inbox, .toJSON = "nope", .date = 50, .bodyState = 1});
  store.move({movedToTrash}, trash);  // judged by the server folder until the move is confirmed

  EXPECT_EQ(toIndex(), (std::vector<std::int64_t>{newer, older, movedToTrash}));
  EXPECT_EQ(toIndex(1), std::vector<std::int64_t>{newer});
  auto items = store.messagesToIndex(10);
  EXPECT_EQ(items[0].from, (Address{"Someone", "someone@example.com"}));
  EXPECT_EQ(items[0].to, (std::vector<Address>{{"Me", "me@example.com"}}));
  EXPECT_EQ(items[0].snippet, "s");
  EXPECT_TRUE(items[2].to.empty());

  store.markIndexed({newer, older});
  store.markIndexed({});
  EXPECT_EQ(toIndex(), std::vector<std::int64_t>{movedToTrash});
  store.writer().write([&](sql::Connection& c) { c.run("UPDATE message SET bodyState = 1 WHERE id = ?", noBody); });
  EXPECT_EQ(toIndex(), (std::vector<std::int64_t>{noBody, movedToTrash}));
  store.resetIndexed();
  EXPECT_EQ(toIndex().size(), 4u);
}

TEST_F(IndexFeedTest, NewInboxMailAboveTheWatermark) {
  EXPECT_EQ(store.largestMessageID(), 0);
  addTestAccount(store, "a", "me@example.com", "alias@example.com");
  std::vector<std::int64_t> qualifying;
  for (int i = 0; i < 60; ++i) qualifying.push_back(addTestMessage(store, {.folderID = inbox, .date = 1000.0 + i}));
  addTestMessage(store, {.folderID = inbox, .fromEmail = "me@example.com"});                // own address
  auto alias = addTestMessage(store, {.folderID = inbox, .fromEmail = "alias@example.com"});  // aliases count as others
  auto caseDiffers = addTestMessage(store, {.folderID = inbox, .fromEmail = "ME@example.com"});
  addTestMessage(store, {.folderID = inbox, .seen = true});
  addTestMessage(store, {.folderID = sent});
  auto movedOut = addTestMessage(store, {.folderID = inbox});
  store.move({movedOut}, trash);
  addTestMessage(store, {.folderID = inbox, .date = 10});  // older than since

  auto first = newMail(0, 500);
  ASSERT_EQ(first.size(), 50u);
  EXPECT_EQ(first, std::vector<std::int64_t>(qualifying.begin(), qualifying.begin() + 50));
  auto rest = newMail(first.back(), 500);
  std::vector<std::int64_t> expected(qualifying.begin() + 50, qualifying.end());
  expected.push_back(alias);
  expected.push_back(caseDiffers);
  EXPECT_EQ(rest, expected);
  EXPECT_EQ(store.largestMessageID(), movedOut + 1);

  auto mail = store.newInboxMail(0, Date::fromUnix(0)).at(0);
  EXPECT_EQ(mail.accountID, "acct");
  EXPECT_FALSE(mail.isBodyLoaded);
  EXPECT_FALSE(mail.isAutomated);
  EXPECT_EQ(mail.to, (std::vector<Address>{{"Me", "me@example.com"}}));
}

TEST_F(IndexFeedTest, AwaitingReplyLooksAtTheNewestMessageOutsideDrafts) {
  addTestAccount(store, "a", "me@example.com", "Old@Example.com\n\nwork@example.com");
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::string>> messages;  // folder, sender; dated in order
    bool awaiting;
  };
  const std::vector<Case> cases = {
      {"own reply last", {{inbox, "ann@x.example"}, {sent, "me@example.com"}}, true},
      {"alias in other case", {{inbox, "ann@x.example"}, {sent, "OLD@example.COM"}}, true},
      {"their answer last", {{sent, "me@example.com"}, {inbox, "ann@x.example"}}, false},
      {"own draft after their answer", {{inbox, "ann@x.example"}, {drafts, "me@example.com"}}, false},
      {"own reply then trashed answer", {{sent, "work@example.com"}, {trash, "ann@x.example"}}, true},
      {"no messages", {}, false},
  };
  int n = 0;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::string key = "thread-" + std::to_string(n++);
    double date = 1000;
    for (const auto& [folder, sender] : test.messages) {
      addTestMessage(store, {.accountID = "a", .folderID = folder, .threadKey = key, .fromEmail = sender, .date = date++});
    }
    EXPECT_EQ(store.isAwaitingReply("a", key), test.awaiting);
  }
}

}  // namespace
}  // namespace quillmere
