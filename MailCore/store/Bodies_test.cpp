#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"

namespace quillmere {
namespace {

class BodiesTest : public ::testing::Test {
 protected:
  Store store{std::nullopt};
  std::int64_t inbox = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  std::int64_t row = testing::addMessage(store, "a", inbox, testing::makeHeader(1, "<1@x>"));

  std::string ftsBody() {
    return store.writer().read([&](sql::Connection& c) { return *c.text("SELECT body FROM message_fts WHERE rowid = ?", row); });
  }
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
  EXPECT_EQ(body(), (std::pair<std::string, std::string>{"", "<p>Hello <b>there</b></p>"}));
  EXPECT_EQ(testing::messageColumn(store, row, "bodyState"), "1");
  EXPECT_NE(testing::messageColumn(store, row, "snippet").find("Hello there"), std::string::npos);
  EXPECT_NE(ftsBody().find("Hello there"), std::string::npos);
  EXPECT_TRUE(store.messagesMissingBody("a", 10).empty());

  store.saveBody(row, "Second version", "");
  EXPECT_EQ(body().first, "Second version");
  EXPECT_EQ(testing::messageColumn(store, row, "snippet"), "Second version");
  EXPECT_EQ(ftsBody(), "Second version");
}

TEST_F(BodiesTest, FullTextIsCappedByCharactersNotBytes) {
  std::string text;
  for (int i = 0; i < 250000; ++i) text += i % 2 ? "e\xcc\x81" : "\xc3\xa9";  // "é" composed and decomposed
  store.saveBody(row, text, "");
  EXPECT_EQ(body().first.size(), text.size());
  std::string indexed = ftsBody();
  EXPECT_EQ(indexed, text.substr(0, 100000 * 2 + 100000 * 3));
  EXPECT_LE(testing::messageColumn(store, row, "snippet").size(), 220u * 3);
}

TEST_F(BodiesTest, BodyOfAnUnknownRowTouchesNoMessage) {
  store.saveBody(4242, "orphan", "");
  auto count = [&](const char* sql) { return store.writer().read([&](sql::Connection& c) { return *c.int64(sql); }); };
  EXPECT_EQ(count("SELECT COUNT(*) FROM body WHERE messageId = 4242"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM message WHERE bodyState = 1"), 0);
  EXPECT_EQ(ftsBody(), "");
}

}  // namespace
}  // namespace quillmere
