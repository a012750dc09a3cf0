/*
 * Checks how a Store keeps accounts: what a repeated save changes, how columns are turned back
 * into account fields, and what goes when an account is deleted. Each test builds its own Store,
 * so no rows carry over between tests. Data goes in through the store's own calls, or through raw
 * SQL on writer() where a test needs values or rows placed directly. Results are read back through
 * accounts() or as plain columns, because the two can differ on purpose.
 */
#include <gtest/gtest.h>

#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"

namespace quillmere {
namespace {

using testing::makeAccount;

TEST(StoreAccounts, SortOrderIsSetOnFirstInsertOnly) {
  Store store(std::nullopt);
  auto first = makeAccount("a", "a@example.org");
  auto second = makeAccount("b", "b@example.org");
  store.saveAccount(first);
  store.saveAccount(second);
  first.name = "Renamed";
  first.imapSecurity = ConnectionSecurity::startTLS;
  first.authKind = AuthKind::microsoftOAuth;
  store.saveAccount(first);

  auto accounts = store.accounts();
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0], first);
  EXPECT_EQ(accounts[1], second);
  // ORDER BY id puts a's value first, so {1, 2} means a kept its 1 through the third save; a
  // number given out anew would show in the first place.
  auto orders = store.writer().read([](sql::Connection& c) {
    return c.all<std::int64_t>("SELECT sortOrder FROM account ORDER BY id", [](const sql::Row& r) { return r.int64(0); });
  });
  EXPECT_EQ(orders, (std::vector<std::int64_t>{1, 2}));
}

TEST(StoreAccounts, AliasesDropEmptyEntries) {
  Store store(std::nullopt);
  auto account = makeAccount("a", "a@example.org");
  account.aliases = {"x@example.org", "", "y@example.org"};
  store.saveAccount(account);
  auto stored = store.writer().read([](sql::Connection& c) { return *c.text("SELECT aliases FROM account"); });
  // The empty entry is still in the column, as the blank between two newlines. It is dropped on
  // reading, so accounts() gives two aliases from three stored entries.
  EXPECT_EQ(stored, "x@example.org\n\ny@example.org");
  EXPECT_EQ(store.accounts()[0].aliases, (std::vector<std::string>{"x@example.org", "y@example.org"}));
}

TEST(StoreAccounts, UnknownRawValuesReadAsDefaults) {
  Store store(std::nullopt);
  // Raw SQL puts in words the enums have no value for. 'plain' is a known one and must come back
  // as itself, which shows the fallbacks apply per column. The aliases column is left out and must
  // read as an empty list.
  store.writer().write([](sql::Connection& c) {
    c.run("INSERT INTO account (id, name, address, provider, imapHost, imapPort, imapSecurity, smtpHost, smtpPort, "
          "smtpSecurity, username, authKind) VALUES ('a', 'A', 'a@x.org', 'hotmail', 'h', 1, 'ssl', 'h', 2, 'plain', 'u', "
          "'kerberos')");
  });
  auto account = store.accounts().at(0);
  EXPECT_EQ(account.provider, Provider::imap);
  EXPECT_EQ(account.imapSecurity, ConnectionSecurity::tls);
  EXPECT_EQ(account.smtpSecurity, ConnectionSecurity::plain);
  EXPECT_EQ(account.authKind, AuthKind::password);
  EXPECT_TRUE(account.aliases.empty());
}

TEST(StoreAccounts, DeleteRemovesMailButKeepsDraftsAndPins) {
  Store store(std::nullopt);
  store.saveAccount(makeAccount("a", "a@example.org"));
  store.saveAccount(makeAccount("b", "b@example.org"));
  auto inboxA = testing::addTestFolder(store, "a", "INBOX", FolderRole::inbox);
  auto inboxB = testing::addTestFolder(store, "b", "INBOX", FolderRole::inbox);
  auto row = testing::addMessage(store, "a", inboxA, testing::makeHeader(1, "<m1@x>"));
  testing::addMessage(store, "b", inboxB, testing::makeHeader(1, "<m2@x>"));
  store.saveBody(row, "walrus", "");
  store.writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO pin (accountId, threadKey, pinnedAt) VALUES ('a', '<m1@x>', 1)");
    c.run("INSERT INTO outbox (accountId, payload, sendAt) VALUES ('a', x'7B7D', 0)");
  });
  store.deleteAccount("a");
  auto count = [&](const std::string& sql) {
    return store.writer().read([&](sql::Connection& c) { return *c.int64(sql); });
  };
  EXPECT_EQ(count("SELECT COUNT(*) FROM message"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM folder"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ref WHERE accountId = 'a'"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ref WHERE accountId = 'b'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM body"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM message_fts WHERE message_fts MATCH 'walrus'"), 0);
  // No body was saved for b's message, so this match comes from its header words and shows that
  // the delete left b's index row alone.
  EXPECT_EQ(count("SELECT COUNT(*) FROM message_fts WHERE message_fts MATCH 'anna'"), 1);
  // FTS5 takes this insert as a command, not as a row: it fails when the index is inconsistent. It
  // has to go through write() because it is an INSERT.
  store.writer().write([](sql::Connection& c) { c.run("INSERT INTO message_fts (message_fts) VALUES ('integrity-check')"); });
  // The outbox row goes with its account, while the pin stays even though its thread has no
  // message left.
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM pin"), 1);
  EXPECT_EQ(store.accounts().size(), 1u);
}

}  // namespace
}  // namespace quillmere
