/*
 * Saves, lists and deletes accounts in the account table. Saving inserts or updates by id, and
 * reading turns rows back into Account values by column position, so the column order, the enum
 * texts and the newline between aliases must agree on both sides. Changes go through the writer's
 * write() and the listing through its read().
 */
#include <string>
#include <vector>

#include "store/Store.h"
#include "store/TextLists.h"

namespace quillmere {

using sql::Connection;
using sql::Row;

namespace {

// Any other text gives tls, so an unknown value never selects startTLS or plain.
ConnectionSecurity securityFromText(const std::string& text) {
  if (text == "startTLS") return ConnectionSecurity::startTLS;
  if (text == "plain") return ConnectionSecurity::plain;
  return ConnectionSecurity::tls;
}

// Columns in the table's physical order (SELECT *); aliases is the last and
// may be missing on a file that predates it.
Account accountFromRow(const Row& row) {
  Account account;
  account.id = row.text(0);
  account.name = row.text(1);
  account.address = row.text(2);
  account.displayName = row.text(3);
  account.provider = fromRawValue<Provider>(row.text(4)).value_or(Provider::imap);
  account.colorIndex = row.integer(5);
  account.imapHost = row.text(6);
  account.imapPort = row.integer(7);
  account.imapSecurity = securityFromText(row.text(8));
  account.smtpHost = row.text(9);
  account.smtpPort = row.integer(10);
  account.smtpSecurity = securityFromText(row.text(11));
  // A NULL username falls back to the address, which must therefore be read first.
  account.username = row.optionalText(12).value_or(account.address);
  account.authKind = row.text(13) == "microsoftOAuth" ? AuthKind::microsoftOAuth : AuthKind::password;
  account.signature = row.text(14);
  // Column 15 is sortOrder, which only orders the list. Aliases sit at index 16, so a row of 16
  // columns has none and the list stays empty.
  if (row.columnCount() > 16) account.aliases = splitDroppingEmpty(row.optionalText(16).value_or(""), '\n');
  return account;
}

}  // namespace

void Store::saveAccount(const Account& account) {
  writer().write([&](Connection& c) {
    // A new account goes last: 1 in an empty table, 4 when the highest is 3. For an existing id
    // the number goes unused, as the update leaves sortOrder out and the account keeps its place.
    std::int64_t sortOrder = c.int64("SELECT COALESCE(MAX(sortOrder), 0) + 1 FROM account").value_or(1);
    c.run("INSERT INTO account (id, name, address, displayName, provider, colorIndex, imapHost, imapPort, imapSecurity, "
          "smtpHost, smtpPort, smtpSecurity, username, authKind, signature, sortOrder, aliases) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
          "ON CONFLICT (id) DO UPDATE SET name = excluded.name, address = excluded.address, "
          "displayName = excluded.displayName, provider = excluded.provider, colorIndex = excluded.colorIndex, "
          "imapHost = excluded.imapHost, imapPort = excluded.imapPort, imapSecurity = excluded.imapSecurity, "
          "smtpHost = excluded.smtpHost, smtpPort = excluded.smtpPort, smtpSecurity = excluded.smtpSecurity, "
          "username = excluded.username, authKind = excluded.authKind, signature = excluded.signature, "
          "aliases = excluded.aliases",
          account.id, account.name, account.address, account.displayName, rawValue(account.provider), account.colorIndex,
          account.imapHost, account.imapPort, rawValue(account.imapSecurity), account.smtpHost, account.smtpPort,
          rawValue(account.smtpSecurity), account.username, rawValue(account.authKind), account.signature, sortOrder,
          joined(account.aliases, "\n"));
  });
}

std::vector<Account> Store::accounts(Connection& c) {
  // SELECT * ties accountFromRow to the table's physical order, so a new column may only be added
  // at the end.
  return c.all<Account>("SELECT * FROM account ORDER BY sortOrder", accountFromRow);
}

std::vector<Account> Store::accounts() {
  return writer().read([](Connection& c) { return accounts(c); });
}

void Store::deleteAccount(const std::string& id) {
  writer().write([&](Connection& c) {
    // Rows that carry the account's id go first and the account itself last, so none is left
    // naming a deleted account along the way.
    c.run("DELETE FROM message WHERE accountId = ?", id);
    c.run("DELETE FROM folder WHERE accountId = ?", id);
    c.run("DELETE FROM ref WHERE accountId = ?", id);
    c.run("DELETE FROM outbox WHERE accountId = ?", id);
    c.run("DELETE FROM account WHERE id = ?", id);
  });
}

}  // namespace quillmere
