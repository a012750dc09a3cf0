/*
 * Checks that saving message bodies keeps three places in step: the body table, the message row's
 * snippet and bodyState, and the full-text index. A save derives the snippet and the indexed text
 * from the plain text, or from the HTML when there is none, then writes everything in one
 * transaction. The tests cover replaced, repeated, capped, orphaned and deleted bodies, and calls
 * large enough to be split over statements. Index checks use MATCH where the indexed words matter,
 * since reading a column back shows only the text and not what the index holds.
 */
#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"

namespace quillmere {
namespace {

// Gives each test a fresh store with one folder and one message that has no body yet. The members
// initialise in declaration order, and each needs the one before it: the folder needs the store,
// the message needs the folder. Moving them around would break the setup.
class BodiesTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};
  std::int64_t inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t row = testing::addMessage(store, "a", inbox, testing::makeHeader(1, "<1@x>"));

  // Reads the body column by the message's row id, which is also the index's rowid. This gives the
  // text behind the index entry, so it cannot show that old words have left the index; only a
  // MATCH can.
  std::string ftsBody() {
    return store.writer().read([&](sql::Connection& c) { return *c.text("SELECT body FROM message_fts WHERE rowid = ?", row); });
  }
  // Gives a pair of empty strings when the row has no body, the same as for a body stored with
  // both parts empty.
  std::pair<std::string, std::string> body() {
    return store.writer().read([&](sql::Connection& c) {
      std::pair<std::string, std::string> stored;
      c.each("SELECT text, html FROM body WHERE messageId = ?", [&](const sql::Row& r) { stored = {r.text(0), r.text(1)}; }, row);
      return stored;
    });
  }
};

TEST_F(BodiesTest, HTMLOnlyBodyGivesSnippetAndFullTextFromItsPlainText) {
  store.saveBody(row, "", "<p>Hello <b>there</b></p>");
  // The text column stays empty: the plain text made from the HTML goes to the snippet and the
  // full text, never into the text the message came with.
  EXPECT_EQ(body(), (std::pair<std::string, std::string>{"", "<p>Hello <b>there</b></p>"}));
  EXPECT_EQ(testing::messageColumn(store, row, "bodyState"), "1");
  EXPECT_NE(testing::messageColumn(store, row, "snippet").find("Hello there"), std::string::npos);
  EXPECT_NE(ftsBody().find("Hello there"), std::string::npos);
  EXPECT_TRUE(store.messagesMissingBody("a", 10).empty());

  // The second save replaces the whole body row, and the indexed text now comes from the text
  // itself instead of the HTML.
  store.saveBody(row, "Second version", "");
  EXPECT_EQ(body().first, "Second version");
  EXPECT_EQ(testing::messageColumn(store, row, "snippet"), "Second version");
  EXPECT_EQ(ftsBody(), "Second version");
}

TEST_F(BodiesTest, FullTextIsCappedByCharactersNotBytes) {
  std::string text;
  // Even turns add the two-byte form and odd turns the three-byte one, so 250000 characters make
  // 625000 bytes. A cap on code points would stop too early, because the decomposed form has two
  // of them.
  for (int i = 0; i < 250000; ++i) text += i % 2 ? "e\xcc\x81" : "\xc3\xa9";  // "é" composed and decomposed
  store.saveBody(row, text, "");
  EXPECT_EQ(body().first.size(), text.size());
  std::string indexed = ftsBody();
  // The cap of 200000 characters takes 100000 of each form, 500000 bytes, and must not cut between
  // a letter and its accent. The body table above still holds all the text.
  EXPECT_EQ(indexed, text.substr(0, 100000 * 2 + 100000 * 3));
  EXPECT_LE(testing::messageColumn(store, row, "snippet").size(), 220u * 3);
}

// The body row is written without a message to belong to. The state update then matches nothing,
// and the index step skips a row it finds no entry for. The last check reads the fixture's own
// message, which must still have no body text.
TEST_F(BodiesTest, BodyOfAnUnknownRowTouchesNoMessage) {
  store.saveBody(4242, "orphan", "");
  auto count = [&](const char* sql) { return store.writer().read([&](sql::Connection& c) { return *c.int64(sql); }); };
  EXPECT_EQ(count("SELECT COUNT(*) FROM body WHERE messageId = 4242"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM message WHERE bodyState = 1"), 0);
  EXPECT_EQ(ftsBody(), "");
}

// The store writes a call's text index rows in row order, apart from the
// rest; each row must still get its own body, the last one given for a row
// given twice.
TEST_F(BodiesTest, ManyBodiesInOneCallEachIndexUnderTheirOwnRow) {
  std::vector<std::int64_t> rows{row};
  for (std::uint32_t uid = 2; uid <= 5; ++uid) {
    rows.push_back(testing::addMessage(store, "a", inbox, testing::makeHeader(uid, "<" + std::to_string(uid) + "@x>")));
  }
  // The bodies come in the order 5, 2, 4, 1, 4, so sorting for the index has to move them. The
  // fourth row is given twice and only "badger" may survive. The third gets no body and is passed
  // as unavailable instead.
  std::vector<FetchedBody> bodies = {{rows[4], "fifth walrus", ""},
                                     {rows[1], "", "<p>second <i>heron</i></p>"},
                                     {rows[3], "fourth stale", ""},
                                     {rows[0], "first otter", ""},
                                     {rows[3], "fourth badger", ""}};
  store.saveBodies(bodies, {rows[2]});

  struct Expected {
    std::int64_t row;
    const char* word;
    const char* bodyState;
  };
  for (const Expected& expected : {Expected{rows[0], "otter", "1"}, Expected{rows[1], "heron", "1"},
                                   Expected{rows[3], "badger", "1"}, Expected{rows[4], "walrus", "1"}}) {
    SCOPED_TRACE(expected.word);
    EXPECT_EQ(testing::messageColumn(store, expected.row, "bodyState"), expected.bodyState);
    EXPECT_NE(testing::messageColumn(store, expected.row, "snippet").find(expected.word), std::string::npos);
    auto found = store.writer().read([&](sql::Connection& c) {
      // The "body:" prefix limits the match to that column, so a hit cannot come from a subject or
      // sender.
      return c.all<std::int64_t>("SELECT rowid FROM message_fts WHERE message_fts MATCH ?",
                                 [](const sql::Row& r) { return r.int64(0); }, std::string("body:") + expected.word);
    });
    EXPECT_EQ(found, std::vector<std::int64_t>{expected.row});
  }
  EXPECT_EQ(testing::messageColumn(store, rows[2], "bodyState"), "2");
  store.writer().write([](sql::Connection& c) {
    auto matches = [&](const char* word) {
      return *c.int64("SELECT count(*) FROM message_fts WHERE message_fts MATCH ?", std::string(word));
    };
    // The earlier duplicate is dropped before anything is written, so its word never enters the
    // index.
    EXPECT_EQ(matches("stale"), 0);
    c.run("INSERT INTO message_fts (message_fts) VALUES ('integrity-check')");
  });
}

// The text index holds no copy of the text: a body saved again, a message
// deleted, must take out of the index exactly the words it put in, or
// searches find what no message says and the index no longer checks.
TEST_F(BodiesTest, BodiesSavedAgainOrDeletedLeaveNoWordBehind) {
  auto second = testing::addMessage(store, "a", inbox, testing::makeHeader(2, "<2@x>"));
  auto third = testing::addMessage(store, "a", inbox, testing::makeHeader(3, "<3@x>"));
  store.saveBodies({{row, "original aardvark", ""}, {second, "", "<p>markup <b>pelican</b></p>"}, {third, "kept marmot", ""}});
  // The second message changes from HTML only to plain text. Its old words came from the converted
  // HTML, so the index must be given that same text to remove them.
  store.saveBodies({{row, "replacement bison", ""}, {second, "now plain quokka", ""}});
  store.deleteMessages({third});

  auto found = [&](const std::string& match) {
    return store.writer().read([&](sql::Connection& c) {
      return c.all<std::int64_t>("SELECT rowid FROM message_fts WHERE message_fts MATCH ? ORDER BY rowid",
                                 [](const sql::Row& r) { return r.int64(0); }, match);
    });
  };
  // The prefix searches catch leftovers the whole words could miss: "mar*" would find both
  // "markup" and "marmot", and "b*" may find only "bison".
  const std::vector<std::pair<std::string, std::vector<std::int64_t>>> cases = {
      {"aardvark", {}}, {"pelican", {}}, {"markup", {}}, {"marmot", {}}, {"kept", {}},
      {"bison", {row}}, {"quokka", {second}}, {"b*", {row}}, {"q*", {second}}, {"mar*", {}},
  };
  for (const auto& [match, rows] : cases) EXPECT_EQ(found(match), rows) << match;
  auto marked = store.writer().read([&](sql::Connection& c) {
    // Column 3, counted from zero, is the body. The mark lands on the right word only if the
    // positions in the index fit the text now read for the row.
    return *c.text("SELECT highlight(message_fts, 3, '[', ']') FROM message_fts WHERE message_fts MATCH 'bison'");
  });
  EXPECT_EQ(marked, "replacement [bison]");
  store.writer().write([](sql::Connection& c) { c.run("INSERT INTO message_fts (message_fts) VALUES ('integrity-check')"); });
}

// More bodies than one statement takes: each row gets its own body and
// snippet, wherever the statements split the call.
TEST_F(BodiesTest, BodiesBeyondOneStatementEachGetTheirOwn) {
  std::vector<std::int64_t> rows{row};
  for (std::uint32_t uid = 2; uid <= 45; ++uid) {
    rows.push_back(testing::addMessage(store, "a", inbox, testing::makeHeader(uid, "<" + std::to_string(uid) + "@x>")));
  }
  std::vector<FetchedBody> bodies;
  // Each text carries its own number, so a body bound to the wrong row shows. The checks below
  // compare whole strings because "text number 4" is also the start of "text number 44".
  for (size_t i = 0; i < rows.size(); ++i) bodies.push_back({rows[i], "text number " + std::to_string(i), ""});
  store.saveBodies(bodies);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    std::string expected = "text number " + std::to_string(i);
    EXPECT_EQ(store.writer().read([&](sql::Connection& c) {
      return *c.text("SELECT text FROM body WHERE messageId = ?", rows[i]);
    }), expected);
    EXPECT_EQ(testing::messageColumn(store, rows[i], "snippet"), expected);
    EXPECT_EQ(testing::messageColumn(store, rows[i], "bodyState"), "1");
  }
  // The limit of 100 is above the 45 messages, so it cannot hide one that is still without a body.
  EXPECT_TRUE(store.messagesMissingBody("a", 100).empty());
}

}  // namespace
}  // namespace quillmere
