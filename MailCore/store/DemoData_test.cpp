/*
 * Checks demo seeding by running it against separate stores and reading the result back with SQL.
 * The larger tests seed with a count and one fixed moment, load the messages as comparable rows,
 * and key them by the number inside the Message-ID, so that a reply can be held against the
 * message it answers. Together they cover repeatability, the shape of the mailbox, threading, the
 * content of the sample texts and the refused counts. The random generator is tested on its own,
 * against known outputs and range limits.
 */
#include "store/DemoData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/Unicode.h"
#include "store/SplitMix64.h"
#include "store/Store.h"
#include "text/SignInCode.h"

namespace quillmere {
namespace {

const Date kNow = Date::fromUnix(1'765'000'000);

// One stored demo message without its row id and conversation key.
struct DemoRow {
  std::string accountID, folderPath, messageID, inReplyTo, refs, subject, fromName, fromEmail, toJSON;
  std::int64_t uid;
  double date;
  int seen, flagged, answered, draft, hasAttachment, bodyState;
  std::string attachmentsJSON, snippet, body;
  // Compares field by field, so a column that may differ between two equal seedings must not be
  // added above.
  bool operator==(const DemoRow&) const = default;
};

// Newest message first, as the UIDs fall while the message number rises. The LEFT JOIN keeps a
// message that has no body, with an empty text that the shape test then rejects. The selected
// columns, the indexes read below and the fields of DemoRow must keep the same order, since the
// row is built by position.
std::vector<DemoRow> demoRows(Store& store) {
  return store.writer().read([](sql::Connection& c) {
    return c.all<DemoRow>(
        "SELECT m.accountId, f.path, m.messageId, m.inReplyTo, m.refs, m.subject, m.fromName, m.fromEmail, "
        "m.toJSON, m.uid, m.date, m.seen, m.flagged, m.answered, m.draft, m.hasAttachment, m.bodyState, "
        "m.attachmentsJSON, m.snippet, COALESCE(b.text, '') FROM message m JOIN folder f ON f.id = m.folderId "
        "LEFT JOIN body b ON b.messageId = m.id ORDER BY m.uid DESC",
        [](const sql::Row& r) {
          return DemoRow{r.text(0),    r.text(1),    r.text(2),    r.text(3),    r.text(4),     r.text(5),
                         r.text(6),    r.text(7),    r.text(8),    r.int64(9),   r.real(10),    r.integer(11),
                         r.integer(12), r.integer(13), r.integer(14), r.integer(15), r.integer(16), r.text(17),
                         r.text(18),   r.text(19)};
        });
  });
}

std::string role(Store& store, const DemoRow& row) {
  for (const auto& folder : store.folders(row.accountID))
    if (folder.path == row.folderPath) return std::string(rawValue(folder.role));
  // Equals no role the tests expect, so a row whose folder is not listed shows up as a failure.
  return "?";
}

bool isReply(const DemoRow& row) { return row.messageID.find("-reply@") != std::string::npos; }

int messageNumber(const DemoRow& row) {  // j of "<demo-j@...>" or "<demo-j-reply@...>"
  // Skips the six characters of "<demo-". stoi stops at the first non-digit, so "17-reply@..."
  // gives 17, the number of the message being answered.
  return std::stoi(row.messageID.substr(6));
}

TEST(SplitMix64, KnownSequenceAndBoundedDraws) {
  SplitMix64 random(0);
  EXPECT_EQ(random.next(), 0xe220a8397b1dcdafULL);  // the reference outputs for seed 0
  EXPECT_EQ(random.next(), 0x6e789e6aa1b965f4ULL);
  SplitMix64 draws(42);
  for (int i = 0; i < 1000; ++i) {
    // The bound itself is excluded here, so 0 to 6 may come, while inRange below may reach both of
    // its ends.
    EXPECT_LT(draws.below(7), 7u);
    double x = draws.inRange(900, 5400);
    EXPECT_GE(x, 900);
    EXPECT_LE(x, 5400);
  }
  EXPECT_EQ(draws.below(1), 0u);
}

TEST(DemoData, CountZeroGivesAccountsAndFoldersOnly) {
  Store store(std::nullopt);
  DemoData::seed(store, 0, kNow);
  auto accounts = store.accounts();
  EXPECT_EQ(accounts, DemoData::accounts());
  int folders = 0;
  for (const auto& account : accounts) {
    auto list = store.folders(account.id);
    folders += static_cast<int>(list.size());
    // Ends the test on a wrong count, before list[5] is read.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].path, "INBOX");
    EXPECT_EQ(list[5].role, FolderRole::junk);
  }
  EXPECT_EQ(folders, 24);
  EXPECT_TRUE(demoRows(store).empty());
  auto sortOrders = store.writer().read([](sql::Connection& c) {
    return c.all<std::int64_t>("SELECT sortOrder FROM account ORDER BY sortOrder", [](const sql::Row& r) { return r.int64(0); });
  });
  EXPECT_EQ(sortOrders, (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST(DemoData, SameCountAndMomentGiveTheSameMailbox) {
  Store first(std::nullopt), second(std::nullopt);
  DemoData::seed(first, 600, kNow);
  DemoData::seed(second, 600, kNow);
  auto rows = demoRows(first);
  EXPECT_EQ(rows, demoRows(second));

  Store later(std::nullopt);
  DemoData::seed(later, 600, kNow.adding(60));
  auto shifted = demoRows(later);
  ASSERT_EQ(shifted.size(), rows.size());
  // Equal indexes stand for the same message only because the rows are sorted by UID and the UIDs
  // do not depend on the moment.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_DOUBLE_EQ(shifted[i].date, rows[i].date + 60);

  // Seeding again stores nothing new and rewrites the same bodies.
  DemoData::seed(first, 600, kNow);
  EXPECT_EQ(demoRows(first), rows);
  EXPECT_EQ(first.accounts().size(), 4u);
}

TEST(DemoData, TheFixedShapeOfTheMailbox) {
  Store store(std::nullopt);
  DemoData::seed(store, 600, kNow);
  auto rows = demoRows(store);
  std::map<int, DemoRow> messages, replies;
  // A reply carries the number of its message, so the two need separate maps. emplace drops a
  // second row with the same number, so a size of 600 means 600 different numbers.
  for (const auto& row : rows) (isReply(row) ? replies : messages).emplace(messageNumber(row), row);
  ASSERT_EQ(messages.size(), 600u);
  EXPECT_FALSE(replies.empty());

  const std::vector<std::string> order = {"demo-personal", "demo-work", "demo-icloud", "demo-studio"};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(messages[j].accountID, order[j]);
  for (int j = 0; j < 14; ++j) EXPECT_EQ(role(store, messages[j]), "inbox") << j;
  for (int j = 0; j < 5; ++j) EXPECT_EQ(messages[j].seen, 0) << j;
  EXPECT_DOUBLE_EQ(messages[0].date, kNow.secondsSince1970 - 240);

  std::set<std::string> roles;
  std::int64_t previousUID = std::numeric_limits<std::int64_t>::max();
  for (auto& [j, message] : messages) {
    roles.insert(role(store, message));
    EXPECT_LT(message.uid, previousUID);
    previousUID = message.uid;
    // Message 0 has no newer neighbour, and messages[-1] would insert an empty row into the map
    // being walked.
    if (j > 0) {
      EXPECT_LT(message.date, messages[j - 1].date);
    }
    EXPECT_EQ(message.bodyState, 1);
    EXPECT_LE(Unicode::characterCount(message.snippet), 220u);
    EXPECT_FALSE(message.body.empty());
    if (role(store, message) != "inbox") {
      EXPECT_EQ(message.seen, 1);
    }
    EXPECT_EQ(message.draft, role(store, message) == "drafts" ? 1 : 0);
  }
  EXPECT_EQ(roles, (std::set<std::string>{"inbox", "sent", "drafts", "archive", "trash"}));  // never Junk
  // 1209 for 600 messages. A reply takes the UID just below its message's, so one to message 0
  // would have 1208.
  EXPECT_EQ(messages[0].uid, 600 * 2 + 10 - 1);

  for (const auto& [j, reply] : replies) {
    // at() throws for a reply without its message, where operator[] would add an empty row.
    const auto& message = messages.at(j);
    EXPECT_EQ(reply.accountID, message.accountID);
    EXPECT_EQ(role(store, reply), "sent");
    EXPECT_EQ(role(store, message), "inbox");
    EXPECT_EQ(reply.uid, message.uid - 1);
    // 1500 seconds later, or halfway to now when that would be later than now.
    EXPECT_DOUBLE_EQ(reply.date, message.date + std::min(1500.0, (kNow.secondsSince1970 - message.date) / 2));
    EXPECT_LT(reply.date, kNow.secondsSince1970);
    EXPECT_EQ(reply.inReplyTo, message.messageID);
    EXPECT_TRUE(reply.refs.ends_with(message.messageID)) << reply.refs;
    EXPECT_EQ(reply.subject, "Re: " + message.subject);
    EXPECT_EQ(reply.seen, 1);
    EXPECT_TRUE(reply.body.starts_with("Thanks, this is helpful."));
  }

  // Each reply shares its message's conversation, whichever folder was stored first.
  auto unthreaded = store.writer().read([](sql::Connection& c) {
    // Counts replies whose key differs from their message's. COUNT(*) gives a row even when
    // nothing matches, so the optional holds a value.
    return *c.int64(
        "SELECT COUNT(*) FROM message r JOIN message m ON m.accountId = r.accountId AND m.messageId = r.inReplyTo "
        "WHERE r.inReplyTo != '' AND m.threadKey != r.threadKey");
  });
  EXPECT_EQ(unthreaded, 0);

  // A sender's mail to one account is one conversation, not a list of
  // copies of it: no account lists two conversations from the same sender
  // with the same subject.
  auto copies = store.writer().read([](sql::Connection& c) {
    return *c.int64(
        "SELECT COUNT(*) FROM (SELECT 1 FROM message WHERE messageId NOT LIKE '%-reply@%' "
        "GROUP BY accountId, fromEmail, subject HAVING COUNT(DISTINCT threadKey) > 1)");
  });
  EXPECT_EQ(copies, 0);
}

TEST(DemoData, SamplesCarryWhatTheTextRulesLookFor) {
  Store store(std::nullopt);
  // Enough for each template to appear once, with message j expected to come from entry j: 5 holds
  // the sign-in code, and 0, 2, 9 and 11 name an attachment.
  DemoData::seed(store, 12, kNow);
  auto rows = demoRows(store);
  std::map<int, DemoRow> messages;
  for (const auto& row : rows)
    if (row.inReplyTo.empty()) messages.emplace(messageNumber(row), row);
  EXPECT_EQ(SignInCode::find(messages[5].subject, messages[5].body), "482 913");
  for (int j : {0, 2, 9, 11}) EXPECT_EQ(messages[j].hasAttachment, 1) << j;
  EXPECT_TRUE(messages[0].body.find("Hi Alex") != std::string::npos);
  EXPECT_TRUE(messages[11].body.starts_with("Dear Alex"));
}

TEST(DemoData, RefusesACountThatOverflowsTheUIDs) {
  Store store(std::nullopt);
  EXPECT_THROW(DemoData::seed(store, -1, kNow), Error);
  // 2147483647 * 2 + 10 is 4294967304, which is 9 above the largest 32-bit UID. The sum does not
  // fit an int either, so the check needs a wider type.
  EXPECT_THROW(DemoData::seed(store, std::numeric_limits<int>::max(), kNow), Error);
}

}  // namespace
}  // namespace quillmere
