/*
 * Checks the reads a Store gives to the search index and to new mail handling, and its answer to
 * whether a conversation awaits a reply. Tests fill the store with rows through the helpers, then
 * compare the row ids that come back. Index items stay on offer until markIndexed takes them off,
 * while new mail is paged by a watermark that the caller moves to the last id it got. The feeds
 * also treat pending moves differently: the index feed goes by the server folder, the new mail
 * feed by the folder the message is moving to.
 */
#include <gtest/gtest.h>

#include "store/SplitMix64.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestAccount;
using testing::addTestFolder;
using testing::addTestMessage;

// GoogleTest builds a new fixture for each test, so row ids and index marks do not carry over. The
// store must stay the first member: members are initialised in declaration order, and the folder
// ids come from calls on it.
class IndexFeedTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};
  std::int64_t inbox = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t sent = addTestFolder(store, "a", "Sent", FolderRole::sent);
  std::int64_t drafts = addTestFolder(store, "a", "Drafts", FolderRole::drafts);
  std::int64_t trash = addTestFolder(store, "a", "Trash", FolderRole::trash);

  // Keeps the order of the read, so the comparisons test sorting as well as selection.
  std::vector<std::int64_t> toIndex(int limit = 100) {
    std::vector<std::int64_t> ids;
    for (const auto& item : store.messagesToIndex(limit)) ids.push_back(item.rowID);
    return ids;
  }
  // The watermark is exclusive: passing the last id of one read continues with the row after it.
  std::vector<std::int64_t> newMail(std::int64_t after, double since = 0) {
    std::vector<std::int64_t> ids;
    for (const auto& mail : store.newInboxMail(after, Date::fromUnix(since))) ids.push_back(mail.rowID);
    return ids;
  }
};

TEST_F(IndexFeedTest, OffersStoredBodiesOutsideTrashNewestFirst) {
  auto older = addTestMessage(store, {.folderID = inbox, .date = 100, .bodyState = 1});
  // A bodyState of 2 is offered just as 1 is; noBody below sets none and stays out until it is
  // given 1.
  auto newer = addTestMessage(store, {.folderID = sent, .date = 200, .bodyState = 2, .snippet = "s"});
  auto noBody = addTestMessage(store, {.folderID = inbox, .date = 300});
  addTestMessage(store, {.folderID = trash, .date = 400, .bodyState = 1});
  // The lowest date puts this row last, at items[2], where its undecodable recipient list must
  // come back empty instead of failing the read.
  auto movedToTrash = addTestMessage(store, {.folderID = inbox, .toJSON = "nope", .date = 50, .bodyState = 1});
  store.move({movedToTrash}, trash);  // judged by the server folder until the move is confirmed

  EXPECT_EQ(toIndex(), (std::vector<std::int64_t>{newer, older, movedToTrash}));
  // The limit cuts after sorting by date; a cut by row id would return the older message.
  EXPECT_EQ(toIndex(1), std::vector<std::int64_t>{newer});
  auto items = store.messagesToIndex(10);
  EXPECT_EQ(items[0].from, (Address{"Someone", "someone@example.com"}));
  EXPECT_EQ(items[0].to, (std::vector<Address>{{"Me", "me@example.com"}}));
  EXPECT_EQ(items[0].snippet, "s");
  EXPECT_TRUE(items[2].to.empty());

  store.markIndexed({newer, older});
  // An empty list must mark nothing, or movedToTrash would be gone from the next read.
  store.markIndexed({});
  EXPECT_EQ(toIndex(), std::vector<std::int64_t>{movedToTrash});
  store.writer().write([&](sql::Connection& c) { c.run("UPDATE message SET bodyState = 1 WHERE id = ?", noBody); });
  EXPECT_EQ(toIndex(), (std::vector<std::int64_t>{noBody, movedToTrash}));
  store.resetIndexed();
  // Four of the five rows return; the one stored in the trash is still held back.
  EXPECT_EQ(toIndex().size(), 4u);
}

TEST_F(IndexFeedTest, NewInboxMailAboveTheWatermark) {
  EXPECT_EQ(store.largestMessageID(), 0);
  addTestAccount(store, "a", "me@example.com", "alias@example.com");
  std::vector<std::int64_t> qualifying;
  // Ten more than one read returns, so the watermark has to carry over into a second read.
  for (int i = 0; i < 60; ++i) qualifying.push_back(addTestMessage(store, {.folderID = inbox, .date = 1000.0 + i}));
  addTestMessage(store, {.folderID = inbox, .fromEmail = "me@example.com"});                // own address
  auto alias = addTestMessage(store, {.folderID = inbox, .fromEmail = "alias@example.com"});  // aliases count as others
  auto caseDiffers = addTestMessage(store, {.folderID = inbox, .fromEmail = "ME@example.com"});
  addTestMessage(store, {.folderID = inbox, .seen = true});
  addTestMessage(store, {.folderID = sent});
  auto movedOut = addTestMessage(store, {.folderID = inbox});
  // The pending folder decides here, so the message leaves the feed before the move is confirmed.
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
  // The last message stored is too old to qualify but still holds the highest id, since
  // largestMessageID does not filter.
  EXPECT_EQ(store.largestMessageID(), movedOut + 1);

  auto mail = store.newInboxMail(0, Date::fromUnix(0)).at(0);
  // The account is the message row's own, "acct" by the helper's default, not the "a" its folder
  // belongs to.
  EXPECT_EQ(mail.accountID, "acct");
  EXPECT_FALSE(mail.isBodyLoaded);
  EXPECT_FALSE(mail.isAutomated);
  EXPECT_EQ(mail.to, (std::vector<Address>{{"Me", "me@example.com"}}));
}

// The plain reading of new mail: every row above the watermark, judged in
// its effective folder. The store's own read must give exactly its rows.
std::vector<std::int64_t> newMailByWalkingEveryRow(Store& store, std::int64_t after, double since) {
  return store.writer().read([&](sql::Connection& c) {
    // COALESCE takes the pending folder where there is one. The limit has to equal the store's
    // page size of 50, or full pages would differ.
    return c.all<std::int64_t>(
        "SELECT m.id FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
        "WHERE m.id > ? AND m.date >= ? AND m.seen = 0 AND f.role = 'inbox'\n"
        "  AND m.fromEmail NOT IN (SELECT address FROM account)\n"
        "ORDER BY m.id LIMIT 50",
        [](const sql::Row& row) { return row.int64(0); }, after, since);
  });
}

TEST_F(IndexFeedTest, NewInboxMailIsWhatAWalkOverEveryRowFinds) {
  addTestAccount(store, "a", "me@example.com");
  const std::int64_t otherInbox = addTestFolder(store, "b", "INBOX", FolderRole::inbox);
  const std::vector<std::int64_t> folders = {inbox, otherInbox, sent, trash};
  // Pending moves into an inbox, out of one, and back to where the message is.
  const std::vector<std::optional<std::int64_t>> pending = {std::nullopt, std::nullopt, std::nullopt, inbox, otherInbox, trash};
  const std::vector<std::string> senders = {"ann@x.example", "bob@y.example", "me@example.com", "ME@example.com"};
  // A fixed seed gives the same 600 rows on each run, so a failure can be repeated. The braced
  // initialisers below are evaluated left to right, which also fixes the order of the draws.
  SplitMix64 random(95);
  for (int i = 0; i < 600; ++i) {
    addTestMessage(store, {.folderID = folders[random.below(folders.size())],
                           .fromEmail = senders[random.below(senders.size())],
                           .date = 1000.0 + static_cast<double>(random.below(2000)),
                           .seen = random.below(4) == 0,
                           .pendingFolderID = pending[random.below(pending.size())]});
  }
  // Dates are whole numbers from 1000 to 2999. So 1999 and 2000 test the inclusive bound, while
  // 2999.5 and 4000 lie past the last date and must give an empty first read.
  for (double since : {0.0, 1999.0, 2000.0, 2999.5, 4000.0}) {
    SCOPED_TRACE(since);
    std::int64_t after = 0;
    size_t found = 0;
    // The empty page that ends the loop is compared too, so the store may not return extra rows at
    // the end.
    for (;;) {
      auto expected = newMailByWalkingEveryRow(store, after, since);
      ASSERT_EQ(newMail(after, since), expected) << "above " << after;
      if (expected.empty()) break;
      found += expected.size();
      after = expected.back();
    }
    // About 7/12 of the rows are effectively in an inbox, 3/4 unread and 3/4 from others: some 197
    // of 600. A since of 2000 halves that to about 98, still two pages.
    if (since <= 2000) {
      EXPECT_GT(found, 50u);  // more than one read
    }
  }
  EXPECT_EQ(newMail(store.largestMessageID(), 0), std::vector<std::int64_t>{});
}

// A first sync stores thousands of old messages above the watermark of the
// reads after each snapshot; a read that walked up the row ids would visit
// every one of them each time.
TEST_F(IndexFeedTest, NewInboxMailLeavesOldMailAboveTheWatermarkAlone) {
  constexpr int kBackfilled = 3000;
  const std::int64_t marker = store.largestMessageID();
  std::vector<std::int64_t> arrived;
  for (int i = 0; i < kBackfilled; ++i) {
    addTestMessage(store, {.folderID = i % 3 ? inbox : sent, .date = 100.0 + i});
    // Arrivals come at i = 0, 1000 and 2000, dated 9000 to 11000. The backfill ends at 3099, so a
    // since of 5000 parts the two, although their row ids are interleaved.
    if (i % 1000 == 0) arrived.push_back(addTestMessage(store, {.folderID = inbox, .date = 9000.0 + i}));
  }
  int steps = 0;
  // The plus sign turns the lambda into the plain function pointer SQLite takes. Returning 0 lets
  // the statement go on; any other value would interrupt it.
  auto countStep = +[](void* counter) {
    ++*static_cast<int*>(counter);
    return 0;
  };
  store.writer().read([&](sql::Connection& c) { sqlite3_progress_handler(c.handle(), 1, countStep, &steps); });
  auto found = newMail(marker, 5000);
  // The handler holds a pointer to the local steps, and the store outlives this test body, so it
  // must be removed here.
  store.writer().read([](sql::Connection& c) { sqlite3_progress_handler(c.handle(), 0, nullptr, nullptr); });
  EXPECT_EQ(found, arrived);
  // A walk takes at least one step per row it visits.
  EXPECT_LT(steps, kBackfilled / 10);
}

TEST_F(IndexFeedTest, AwaitingReplyLooksAtTheNewestMessageOutsideDrafts) {
  // The aliases are one text with a line for each address; the blank line between them must do no
  // harm.
  addTestAccount(store, "a", "me@example.com", "Old@Example.com\n\nwork@example.com");
  struct Case {
    const char* name;
    std::vector<std::pair<std::int64_t, std::string>> messages;  // folder, sender; dated in order
    bool awaiting;
  };
  // Own addresses match here whatever their case, unlike in newInboxMail. The trashed answer shows
  // that the trash is passed over as well as drafts: the newest message left is the own reply, so
  // the thread is still waiting.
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
      // The account is set because isAwaitingReply is asked about "a", which is not the helper's
      // default. The rising date makes list order the order of age.
      addTestMessage(store, {.accountID = "a", .folderID = folder, .threadKey = key, .fromEmail = sender, .date = date++});
    }
    EXPECT_EQ(store.isAwaitingReply("a", key), test.awaiting);
  }
}

}  // namespace
}  // namespace quillmere
