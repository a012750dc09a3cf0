// Whatever the user types, the full-text expression must be one SQLite
// accepts: run random text through the parser and through MATCH on the real
// message_fts table.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/ICUText.h"
#include "store/Store.h"
#include "text/SearchQuery.h"

namespace quillmere {
namespace {

// Text built from pieces that mean something to FTS5 or to our grammar,
// mixed with arbitrary code points and the odd invalid byte.
std::string randomSearchText(std::mt19937& random) {
  // The NUL is built with an explicit length, because a literal holding only "\0" would become an
  // empty string. Repeating the space makes texts of several tokens more likely.
  static const std::vector<std::string> pieces = {
      "\"", ":", "*", "(", ")", "-", "^", "+", " ", " ", " ", "\t", "\n", std::string(1, '\0'), "NEAR", "NEAR(",
      "AND", "OR", "NOT", "near/3", "{", "}", ",", ".", "?", "from:", "to:", "subject:", "in:", "is:", "has:",
      "before:", "after:", "since:", "account:", "sender", "body", "last", "week", "3", "days", "ago", "in",
      "march", "from", "anna", "to", "sent", "i", "wrote", "with", "pdf", "the", "mail", "budget", "café",
      "e\u0301", "\u0301", "\u093E", "日本語", "😀", "\u00A0", "\u2028", "\xff", "\xc3", "-1d", "2025-03-01",
      "0000-00-00", "99999999999y", "'", "\\", "%", "_"};
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<char32_t> codePoint(1, 0x10FFFF);
  std::string text;
  for (int i = length(random); i > 0; --i) {
    // One piece in four is an arbitrary code point, the others come from the list.
    if (kind(random) == 0) {
      char32_t c = codePoint(random);
      // Surrogates are not characters and have no valid UTF-8 form, so the replacement character
      // stands in for them.
      if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
      text += Unicode::toUTF8(icu::UnicodeString(static_cast<UChar32>(c)));
    } else {
      text += pieces[pick(random)];
    }
  }
  return text;
}

TEST(SearchQueryFTS, RandomTextAlwaysMakesAValidMatch) {
  Store store(std::nullopt);
  store.writer().write([](sql::Connection& c) {
    c.run("INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, ?)", 1,
          "Budget for march", "Anna Lee <anna@example.com>", "bob@example.com", "NEAR the café, 日本語 budget");
    c.run("INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, ?)", 2,
          "Re: plans", "Bob", "Anna", "some words and more words");
  });
  Calendar calendar("Europe/Berlin", Calendar::kMonday, "en_GB");
  // A fixed moment keeps relative dates independent of the day the test runs.
  Date now = Date::fromUnix(1741791600);
  std::mt19937 random(20250312);
  int matched = 0;
  for (int i = 0; i < 10000; ++i) {
    std::string text = randomSearchText(random);
    SearchQuery query = SearchQuery::parse(text, now, calendar);
    // The chips are built only to show that no text makes summary throw.
    query.summary(calendar);
    auto expression = query.ftsMatch();
    // A text without a letter or digit in its searchable parts gives no expression, so there is
    // nothing to run.
    if (!expression) continue;
    ++matched;
    try {
      store.writer().read([&](sql::Connection& c) {
        // The rows found do not matter; running the query is what makes SQLite parse the
        // expression.
        c.each("SELECT rowid FROM message_fts WHERE message_fts MATCH ?", [](const sql::Row&) {}, *expression);
      });
    } catch (const std::exception& error) {
      // ADD_FAILURE lets the loop go on, so one run reports every rejected text. PrintToString
      // keeps control characters and invalid bytes readable.
      ADD_FAILURE() << error.what() << "\n  text: " << ::testing::PrintToString(text)
                    << "\n  match: " << ::testing::PrintToString(*expression);
    }
  }
  // Guards against a test that passes because hardly any text gave an expression: more than half
  // must reach SQLite.
  EXPECT_GT(matched, 5000);
}

TEST(SearchQueryFTS, ManyTermsStayWithinSQLiteLimits) {
  Store store(std::nullopt);
  std::string text;
  // Each round adds a free word and a sender filter, so the expression joins thousands of phrases
  // with AND.
  for (int i = 0; i < 2000; ++i) text += "w" + std::to_string(i) + " from:x" + std::to_string(i) + " ";
  // The date and calendar have no influence here, as the text holds no date words.
  auto expression = SearchQuery::parse(text, Date::fromUnix(0), Calendar("UTC", 2, "en_US")).ftsMatch();
  ASSERT_TRUE(expression);
  EXPECT_NO_THROW(store.writer().read([&](sql::Connection& c) {
    c.each("SELECT rowid FROM message_fts WHERE message_fts MATCH ?", [](const sql::Row&) {}, *expression);
  }));
}

}  // namespace
}  // namespace quillmere
