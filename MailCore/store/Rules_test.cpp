/*
 * Runs the store's rule, candidate, sample and thread key methods against real rows, with a new
 * Store for each test. Folders and messages come from the shared row helpers, while damaged
 * payloads and message bodies are written with SQL through the store's writer. Dates are small
 * made-up numbers, chosen so that the expected order and cut-off can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"

namespace quillmere {
namespace {

using testing::addTestFolder;
using testing::addTestMessage;

// All rules share one condition, so the tests tell them apart by name and action. Each call must
// give a new id, or saving several together would break the primary key.
MailRule rule(const std::string& name, MailRule::Action action = MailRule::Action::archive) {
  return MailRule::make(name, {MailRule::Condition::make(MailRule::Field::from, MailRule::Match::contains, "news")},
                        {action});
}

std::vector<std::string> names(const std::vector<MailRule>& rules) {
  std::vector<std::string> out;
  for (const auto& r : rules) out.push_back(r.name);
  return out;
}

TEST(Rules, SavedWholeAndReadInOrder) {
  Store store(std::nullopt);
  auto third = rule("c", MailRule::Action::moveToFolder);
  third.folderPath = "Receipts";
  third.accountID = "acct";
  std::vector<MailRule> saved = {rule("a"), rule("b", MailRule::Action::pin), third};
  store.saveRules(saved);
  EXPECT_EQ(store.rules(), saved);
  auto orders = store.writer().read([](sql::Connection& c) {
    return c.all<std::int64_t>("SELECT sortOrder FROM rule ORDER BY sortOrder", [](const sql::Row& r) { return r.int64(0); });
  });
  // Positions are numbered from 0 in list order, not taken from the rules themselves.
  EXPECT_EQ(orders, (std::vector<std::int64_t>{0, 1, 2}));

  auto duplicate = rule("dup");
  // The second copy has the same id and fails after the delete and two inserts have run; the next
  // check shows that all of it was undone.
  EXPECT_ANY_THROW(store.saveRules({rule("x"), duplicate, duplicate}));
  EXPECT_EQ(store.rules(), saved);

  store.saveRules({});
  EXPECT_TRUE(store.rules().empty());
}

TEST(Rules, UnreadablePayloadsAreSkippedUntilTheNextSave) {
  Store store(std::nullopt);
  auto keep = rule("keep");
  store.saveRules({rule("garbage"), keep, rule("unknown action")});
  store.writer().write([](sql::Connection& c) {
    c.run("UPDATE rule SET payload = 'not json' WHERE sortOrder = 0");
    // The payload stays well-formed JSON but names an action the decoder does not know, a
    // different failure from the plain garbage in row 0.
    c.run("UPDATE rule SET payload = CAST(replace(CAST(payload AS TEXT), '\"archive\"', '\"delete\"') AS BLOB) "
          "WHERE sortOrder = 2");
  });
  EXPECT_EQ(names(store.rules()), std::vector<std::string>{"keep"});
  // Reading gives only "keep", so writing that list back deletes the two unreadable rows as well.
  store.saveRules(store.rules());
  auto rows = store.writer().read([](sql::Connection& c) { return *c.int64("SELECT COUNT(*) FROM rule"); });
  EXPECT_EQ(rows, 1);
}

TEST(Rules, InboxCandidatesPerFolderNewestFirst) {
  Store store(std::nullopt);
  auto inboxA = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto archiveA = addTestFolder(store, "a", "Archive", FolderRole::archive);
  auto inboxB = addTestFolder(store, "b", "INBOX", FolderRole::inbox);
  std::vector<std::int64_t> a, b;
  for (int i = 0; i < 25; ++i) a.push_back(addTestMessage(store, {.accountID = "a", .folderID = inboxA, .date = 100.0 + i}));
  for (int i = 0; i < 3; ++i) b.push_back(addTestMessage(store, {.accountID = "b", .folderID = inboxB, .date = 100.0 + i}));
  // With date 999 this would head the list if a message moving into the inbox counted before the
  // move is carried out.
  auto movedIn = addTestMessage(store, {.accountID = "a", .folderID = archiveA, .date = 999});
  store.move({movedIn}, inboxA);
  store.move({a.back()}, archiveA);  // moved out: no longer a candidate

  auto candidates = store.inboxRuleCandidates(20);
  ASSERT_EQ(candidates.size(), 23u);
  // a[24] was moved out, so inbox "a" starts at a[23] and its 20 rows end at a[4]. The 3 rows of
  // inbox "b" follow, 23 in all.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(candidates[i].rowID, a[23 - i]);
  EXPECT_EQ(candidates[20].rowID, b[2]);
  EXPECT_EQ(candidates[22].rowID, b[0]);
  const auto& mail = candidates[0].mail;
  EXPECT_EQ(mail.accountID, "a");
  EXPECT_EQ(mail.from, (Address{"Someone", "someone@example.com"}));
  EXPECT_EQ(mail.to, (std::vector<Address>{{"Me", "me@example.com"}}));
  EXPECT_EQ(mail.subject, "Subject");
}

TEST(Rules, WritingSamplesFromTheNewestSentBodies) {
  Store store(std::nullopt);
  auto sent = addTestFolder(store, "a", "Sent", FolderRole::sent);
  auto inbox = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto body = [&](std::int64_t folder, double date, const std::string& text) {
    auto id = addTestMessage(store, {.accountID = "a", .folderID = folder, .date = date});
    store.writer().write([&](sql::Connection& c) { c.run("INSERT INTO body (messageId, text) VALUES (?, ?)", id, text); });
  };
  auto sample = [](char c) { return std::string(70, c); };
  body(sent, 1, sample('o'));
  // These fill the read: the body dated 100 and the short ones dated 34 down to 11 make 25, so the
  // usable text dated 1 is never reached, although only one sample was found.
  for (int i = 0; i < 25; ++i) body(sent, 10.0 + i, "too short");
  body(sent, 100, sample('n') + "\n> quoted");
  // The newest sent body is empty, which the query drops before its limit, so it takes none of the
  // 25 places.
  body(sent, 101, "");
  body(inbox, 102, sample('i'));
  EXPECT_EQ(store.writingSamples("a", 5), std::vector<std::string>{sample('n')});  // the oldest is past the 25 read
  EXPECT_TRUE(store.writingSamples("b", 5).empty());
  EXPECT_TRUE(store.writingSamples("a", 0).empty());
}

TEST(Rules, ThreadKeyOfAStoredMessageID) {
  Store store(std::nullopt);
  auto inbox = addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  addTestMessage(store, {.accountID = "a", .folderID = inbox, .messageID = "<m@x>", .threadKey = "<root@x>"});
  EXPECT_EQ(store.threadKey("a", "<m@x>"), "<root@x>");
  // The same Message-ID under another account is not found: the lookup needs both to match.
  EXPECT_EQ(store.threadKey("b", "<m@x>"), std::nullopt);
}

}  // namespace
}  // namespace quillmere
