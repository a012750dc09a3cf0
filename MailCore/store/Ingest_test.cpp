/*
 * Checks how insertHeaders stores batches of message headers: which rows it skips, which
 * conversation key each message gets, and what lands in the message, ref and message_fts tables. A
 * message takes the key of the first of its ids found in ref, looking through References, then
 * In-Reply-To, then its own id; with no hit, its own id becomes the key. Its remaining ids are
 * then added under that key, which is how later messages find the conversation. Tests store
 * headers singly or as a batch, then read the tables back through the writer's connection.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"

namespace quillmere {
namespace {

using testing::addMessage;
using testing::makeHeader;
using testing::messageColumn;

// The store is declared first because the folder ids are made by calls on it. Both folders belong
// to account "a", so they share its ref entries.
class IngestTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};
  std::int64_t inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t archive = testing::addTestFolder(store, "a", "Archive", FolderRole::archive);

  // An absent In-Reply-To and an empty one are different inputs, hence the optional;
  // EmptyIdsNeverJoinConversations passes the empty one.
  IncomingHeader reply(std::uint32_t uid, const std::string& id, std::optional<std::string> inReplyTo,
                       std::vector<std::string> references = {}) {
    auto header = makeHeader(uid, id);
    header.inReplyTo = std::move(inReplyTo);
    header.references = std::move(references);
    return header;
  }
  std::string key(std::int64_t row) { return messageColumn(store, row, "threadKey"); }
  // Gives no value when the account has no entry for the id, which tests use to show that nothing
  // was added.
  std::optional<std::string> refKey(const std::string& account, const std::string& refId) {
    return store.writer().read([&](sql::Connection& c) {
      return c.text("SELECT threadKey FROM ref WHERE accountId = ? AND refId = ?", account, refId);
    });
  }
  // The result is dereferenced unchecked, so the query must return a row, as a COUNT without GROUP
  // BY does.
  std::int64_t count(const std::string& sql) {
    return store.writer().read([&](sql::Connection& c) { return *c.int64(sql); });
  }
};

TEST_F(IngestTest, SkipsStoredUIDsAndCountsOnlyNewRows) {
  addMessage(store, "a", inbox, makeHeader(2, "<b@x>"));
  // UID 2 is already in the folder, so its new header is dropped before threading: two rows are
  // added, and <other@x> gets no ref entry.
  EXPECT_EQ(store.insertHeaders({makeHeader(1, "<a@x>"), makeHeader(2, "<other@x>"), makeHeader(3, "<c@x>")}, "a", inbox), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM message"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM message_fts WHERE message_fts MATCH 'hello'"), 3);
  // Duplicate UIDs in one batch: the first wins, the rest of the batch is kept.
  EXPECT_EQ(store.insertHeaders({makeHeader(7, "<d1@x>"), makeHeader(7, "<d2@x>"), makeHeader(8, "<e@x>")}, "a", inbox), 2);
  // Storing the first UID 7 adds it to the set of stored UIDs, so the second is skipped as if it
  // had been in the folder before.
  EXPECT_EQ(count("SELECT COUNT(*) FROM message WHERE messageId = '<d2@x>'"), 0);
  // An empty batch returns before the UID range is worked out, which needs at least one header.
  EXPECT_EQ(store.insertHeaders({}, "a", inbox), 0);
}

TEST_F(IngestTest, RepliesJoinTheFirstKnownId) {
  auto m1 = addMessage(store, "a", inbox, makeHeader(1, "<m1@x>"));
  auto r1 = addMessage(store, "a", inbox, reply(2, "<r1@x>", "<m1@x>"));
  // References with an unseen first id still find M1; M0 then maps to M1's key.
  auto r2 = addMessage(store, "a", inbox, reply(3, "<r2@x>", std::nullopt, {"<m0@x>", "<m1@x>"}));
  EXPECT_EQ(key(m1), "<m1@x>");
  EXPECT_EQ(key(r1), "<m1@x>");
  EXPECT_EQ(key(r2), "<m1@x>");
  // The look-up misses <m0@x> and hits <m1@x>; the id that missed is then entered under the key
  // that was found.
  EXPECT_EQ(refKey("a", "<m0@x>"), "<m1@x>");
  EXPECT_EQ(messageColumn(store, r2, "refs"), "<m0@x> <m1@x>");
  EXPECT_EQ(messageColumn(store, r1, "inReplyTo"), "<m1@x>");
  // A missing In-Reply-To is stored as empty text.
  EXPECT_EQ(messageColumn(store, m1, "inReplyTo"), "");
}

TEST_F(IngestTest, AReplyStoredBeforeItsParentKeepsTheKey) {
  auto r = addMessage(store, "a", inbox, reply(1, "<r@x>", "<p@x>"));
  // Neither id is known yet, so the reply's own id becomes the key and <p@x> is entered under it.
  // The parent later finds itself there and joins, so the stored reply needs no new key.
  EXPECT_EQ(key(r), "<r@x>");
  EXPECT_EQ(refKey("a", "<p@x>"), "<r@x>");
  auto p = addMessage(store, "a", inbox, makeHeader(2, "<p@x>"));
  EXPECT_EQ(key(p), "<r@x>");
}

TEST_F(IngestTest, ConversationsAreNeverMerged) {
  auto a = addMessage(store, "a", inbox, makeHeader(1, "<a@x>"));
  auto b = addMessage(store, "a", inbox, makeHeader(2, "<b@x>"));
  auto both = addMessage(store, "a", inbox, reply(3, "<ab@x>", "<a@x>", {"<b@x>", "<a@x>"}));
  EXPECT_EQ(key(both), "<b@x>");  // the first References hit wins over In-Reply-To
  // Adding <a@x> under <b@x> is an INSERT OR IGNORE, so the older entry stays and the earlier
  // conversations remain apart.
  EXPECT_EQ(refKey("a", "<a@x>"), "<a@x>");
  EXPECT_EQ(key(a), "<a@x>");
  EXPECT_EQ(key(b), "<b@x>");
}

TEST_F(IngestTest, CopiesInTwoFoldersShareTheKeyAndAccountsDoNot) {
  auto first = addMessage(store, "a", inbox, reply(1, "<c@x>", "<parent@x>"));
  auto copy = addMessage(store, "a", archive, makeHeader(1, "<c@x>"));
  EXPECT_EQ(key(first), "<c@x>");
  EXPECT_EQ(key(copy), "<c@x>");
  // In account "a" the parent's id already leads to <c@x>. Look-ups are limited to one account, so
  // the same id in "b" starts its own conversation.
  auto otherInbox = testing::addTestFolder(store, "b", "INBOX", FolderRole::inbox);
  auto other = addMessage(store, "b", otherInbox, makeHeader(1, "<parent@x>"));
  EXPECT_EQ(key(other), "<parent@x>");
}

TEST_F(IngestTest, MessagesWithoutMessageIDGetLocalIds) {
  auto row = addMessage(store, "a", inbox, makeHeader(4051, ""));
  std::string local = "local-" + std::to_string(inbox) + "-4051";
  EXPECT_EQ(messageColumn(store, row, "messageId"), local);
  EXPECT_EQ(key(row), local);
  EXPECT_EQ(refKey("a", local), local);
  auto second = addMessage(store, "a", inbox, makeHeader(4052, ""));
  EXPECT_NE(key(second), key(row));
}

TEST_F(IngestTest, EmptyIdsNeverJoinConversations) {
  // If empty ids were looked up, the first message would enter one in ref and the second would
  // join it through that entry.
  auto first = addMessage(store, "a", inbox, reply(1, "<1@x>", "", {"", ""}));
  auto second = addMessage(store, "a", inbox, reply(2, "<2@x>", "", {""}));
  EXPECT_EQ(key(first), "<1@x>");
  EXPECT_EQ(key(second), "<2@x>");
  EXPECT_FALSE(refKey("a", ""));
}

TEST_F(IngestTest, ColumnsAndFullTextRow) {
  auto header = makeHeader(9, "<cols@x>", "news@shop.example", 1'650'000'000.5, "Sale");
  header.from.name = "Shop";
  header.to = {Address{"Ann", "ann@x.org"}, Address{"", "bob@x.org"}};
  header.cc = {Address{"Cy", "cy@x.org"}};
  header.listUnsubscribe = "<mailto:unsub@shop.example>";
  // The sixth value marks the attachment as inline. It is still listed in attachmentsJSON but does
  // not set hasAttachment, which takes one that is not inline.
  header.attachments = {AttachmentInfo{"2", "logo.png", "image/png", 10, "logo", true, "base64"}};
  header.bodyParts = {'[', ']'};
  header.seen = true;
  header.draft = true;
  auto row = addMessage(store, "a", inbox, header);
  EXPECT_EQ(messageColumn(store, row, "hasAttachment"), "0");  // only inline
  EXPECT_NE(messageColumn(store, row, "attachmentsJSON").find("logo.png"), std::string::npos);
  EXPECT_EQ(messageColumn(store, row, "automated"), "1");
  // The half second must survive, so dates are stored as fractions and not rounded.
  EXPECT_EQ(messageColumn(store, row, "date"), "1650000000.5");
  EXPECT_EQ(messageColumn(store, row, "seen") + messageColumn(store, row, "draft"), "11");
  EXPECT_EQ(messageColumn(store, row, "bodyParts"), "[]");
  EXPECT_EQ(messageColumn(store, row, "toJSON"), R"([{"email":"ann@x.org","name":"Ann"},{"email":"bob@x.org","name":""}])");
  auto fts = store.writer().read([&](sql::Connection& c) {
    std::vector<std::string> columns;
    c.each("SELECT subject, sender, recipients, body FROM message_fts WHERE rowid = ?", [&](const sql::Row& r) {
      for (int i = 0; i < 4; ++i) columns.push_back(r.text(i));
    }, row);
    return columns;
  });
  EXPECT_EQ(fts, (std::vector<std::string>{"Sale", "Shop news@shop.example", "Ann ann@x.org  bob@x.org Cy cy@x.org", ""}));
}

// One batch keeps what earlier rows of the same batch put in the ref table;
// it must thread exactly as the same messages stored one at a time.
TEST_F(IngestTest, ABatchThreadsAsMessagesStoredOneByOne) {
  std::vector<IncomingHeader> before = {makeHeader(1, "<a@x>"), makeHeader(2, "<p@x>")};
  // Covers the ways one batch can depend on itself: a reply after its parent, a reply before it,
  // repeated ids, and a reply to a local id made two lines earlier. UID 10 tries to add <p@x>
  // under <a@x>, which is ignored; remembering that pair anyway would send UID 11 to the wrong
  // conversation.
  std::vector<IncomingHeader> batch = {
      reply(10, "<m@x>", "<a@x>", {"<a@x>", "<p@x>"}),  // joins A; P keeps its own key
      reply(11, "<n@x>", "<p@x>"),                      // so this one joins P, not A
      makeHeader(12, "<q@x>"),
      reply(13, "<r@x>", "<q@x>"),
      reply(14, "<s@x>", "<r@x>", {"<q@x>", "<r@x>"}),
      reply(15, "<child@x>", "<parent@x>"),  // before its parent, in the same batch
      makeHeader(16, "<parent@x>"),
      reply(17, "<dup@x>", "<late@x>", {"<late@x>", "<late@x>"}),
      makeHeader(18, ""),
      reply(19, "<t@x>", "local-" + std::to_string(inbox) + "-18"),
  };
  // Message keys and ref entries go into one sorted list, so a difference in either table fails
  // the comparison.
  auto threading = [&](Store& s) {
    return s.writer().read([](sql::Connection& c) {
      auto keys = c.all<std::string>("SELECT uid || ' ' || threadKey FROM message ORDER BY uid",
                                     [](const sql::Row& r) { return r.text(0); });
      auto refs = c.all<std::string>("SELECT refId || ' ' || threadKey FROM ref ORDER BY refId",
                                     [](const sql::Row& r) { return r.text(0); });
      keys.insert(keys.end(), refs.begin(), refs.end());
      return keys;
    });
  };
  Store oneByOne{std::nullopt};
  // Local ids contain the folder's row id, so both stores must give the inbox the same one for
  // their keys to be comparable.
  ASSERT_EQ(testing::addTestFolder(oneByOne, "a", "INBOX", FolderRole::inbox), inbox);
  for (const auto& header : before) {
    addMessage(store, "a", inbox, header);
    addMessage(oneByOne, "a", inbox, header);
  }
  EXPECT_EQ(store.insertHeaders(batch, "a", inbox), static_cast<int>(batch.size()));
  // Each call is a batch of its own that starts with no remembered keys, so threading here rests
  // on the ref table alone.
  for (const auto& header : batch) addMessage(oneByOne, "a", inbox, header);
  auto batched = threading(store);
  EXPECT_EQ(batched, threading(oneByOne));
  // Equal lists could both be wrong in the same way, so the row that tells the two behaviours
  // apart is also checked by value.
  EXPECT_NE(std::find(batched.begin(), batched.end(), "11 <p@x>"), batched.end());
}

// Rows go in several per statement; every one must keep its own columns and
// text index row, whatever the batch's length or gaps.
TEST_F(IngestTest, ALongBatchStoresEachRowWithItsOwnTextRow) {
  addMessage(store, "a", inbox, makeHeader(40, "<stored@x>"));
  std::vector<IncomingHeader> batch;
  // UIDs run from 100 down to 31, which makes 70 headers. With the repeated 77 there are 71; that
  // repeat and the stored 40 are skipped, leaving 69.
  for (std::uint32_t uid = 100; uid > 30; --uid) {  // newest first, as a window may come
    batch.push_back(makeHeader(uid, "<m" + std::to_string(uid) + "@x>", "anna@example.org", 1'700'000'000 + uid,
                               "Subject " + std::to_string(uid)));
  }
  batch.push_back(makeHeader(77, "<again@x>"));
  EXPECT_EQ(store.insertHeaders(batch, "a", inbox), 69);
  // The LEFT JOIN keeps messages that have no text row, and IS NOT counts their NULL subject as a
  // mismatch where != would give NULL and miss them. UID and date are tied together, so columns
  // swapped between rows show up.
  auto mismatches = store.writer().read([](sql::Connection& c) {
    return *c.int64(
        "SELECT COUNT(*) FROM message m LEFT JOIN message_fts f ON f.rowid = m.id "
        "WHERE f.subject IS NOT m.subject OR m.subject != 'Subject ' || m.uid "
        "OR m.messageId != '<m' || m.uid || '@x>' OR m.date != 1700000000 + m.uid OR m.ccJSON != '[]' "
        "OR m.attachmentsJSON != '[]'");
  });
  EXPECT_EQ(mismatches, 1);  // only the row stored before, with its own subject
  EXPECT_EQ(count("SELECT COUNT(*) FROM message_fts WHERE message_fts MATCH 'subject'"), 69);
  // FTS5 raises an error on this command if the index is not consistent.
  store.writer().write([](sql::Connection& c) { c.run("INSERT INTO message_fts (message_fts) VALUES ('integrity-check')"); });
}

// A text index row is taken out with what the index's view gives then; a
// row entered with anything else would leave words behind once its message
// is deleted.
TEST_F(IngestTest, DeletedMessagesLeaveNoWordInTheTextIndex) {
  auto named = makeHeader(1, "<a@x>", "zoe@x.org", 1'700'000'000, "Réunion, ÉTÉ");
  named.from.name = "Zoë Ünal";
  named.to = {Address{"Ann", "ann@x.org"}, Address{"", "bob@x.org"}};
  named.cc = {Address{"Cy Lee", "cy@x.org"}};
  auto bare = makeHeader(2, "<b@x>", "", 1'700'000'001, "");
  // The length 8 is given because a plain C string would end at the NUL after three characters.
  // The other values are not valid UTF-8, so adding and removing must split them into the same
  // words.
  auto hostile = makeHeader(3, "<c@x>", "\xff@x", 1'700'000'002, std::string("nul\0byte", 8));
  hostile.from.name = "\xc3";
  ASSERT_EQ(store.insertHeaders({named, bare, hostile}, "a", inbox), 3);
  // Shows that the words did go in, with accents and case folded, so the zero after the deletion
  // means something.
  EXPECT_EQ(count("SELECT COUNT(*) FROM message_fts WHERE message_fts MATCH 'reunion AND zoe AND cy'"), 1);
  store.writer().write([](sql::Connection& c) {
    c.run("DELETE FROM message");
    // The 'row' form of fts5vocab lists each term still in the index once. Temp tables belong to
    // one connection, and the count below sees this one because it also goes through the writer.
    c.execute("CREATE VIRTUAL TABLE temp.terms USING fts5vocab(main, message_fts, 'row')");
  });
  EXPECT_EQ(count("SELECT COUNT(*) FROM temp.terms"), 0);
}

TEST_F(IngestTest, HostileHeadersDoNotSpoilTheBatch) {
  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) many.push_back("<ref" + std::to_string(i) + "@x>");
  // The 1000 references and the own id make 1001 entries; <ref5@x> as In-Reply-To is a repeat and
  // adds none.
  auto huge = reply(1, "<huge@x>", "<ref5@x>", many);
  auto badJSON = makeHeader(2, "<bad@x>");
  badJSON.to = {Address{"\xff\xfe broken", "x@y"}};
  badJSON.subject = "\xc3";
  // Ids are bound as parameters, so quotes and SQL inside one are stored as text; the row count
  // that follows needs the table intact.
  auto quoted = makeHeader(3, "<'); DROP TABLE message; --@x>");
  EXPECT_EQ(store.insertHeaders({huge, badJSON, quoted, makeHeader(4, "")}, "a", inbox), 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM message"), 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ref WHERE threadKey = '<huge@x>'"), 1001);
  auto toJSON = store.writer().read([](sql::Connection& c) { return *c.text("SELECT toJSON FROM message WHERE uid = 2"); });
  // Checks just the brackets: the broken name may be encoded in some form or the list may fall
  // back to "[]", but the column must look like a JSON array.
  EXPECT_TRUE(toJSON.front() == '[' && toJSON.back() == ']') << toJSON;
}

}  // namespace
}  // namespace quillmere
