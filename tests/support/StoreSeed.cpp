/*
 * Builds accounts and headers with fixed defaults, and puts headers into a Store through its own
 * insertHeaders rather than by direct SQL. Both lookups go through the writer connection, so they
 * see what was just inserted.
 */
#include "tests/support/StoreSeed.h"

namespace quillmere::testing {

Account makeAccount(const std::string& id, const std::string& address) {
  return Account::make(id, "Account " + id, address, "Me " + id, Provider::imap, 0, "imap.example.org", 993,
                       ConnectionSecurity::tls, "smtp.example.org", 465, ConnectionSecurity::tls, std::nullopt,
                       AuthKind::password, "");
}

IncomingHeader makeHeader(std::uint32_t uid, const std::string& messageID, const std::string& fromEmail, double date,
                          const std::string& subject) {
  IncomingHeader header;
  header.uid = uid;
  header.messageID = messageID;
  header.subject = subject;
  header.from = Address{"Sender", fromEmail};
  header.to = {Address{"Me", "me@example.org"}};
  header.date = Date::fromUnix(date);
  header.size = 1000;
  return header;
}

std::int64_t addMessage(Store& store, const std::string& accountID, std::int64_t folderID, const IncomingHeader& header) {
  // A count of 0 means nothing was inserted. Returning here keeps the lookup below from finding an
  // older row with the same folder and UID.
  if (store.insertHeaders({header}, accountID, folderID) == 0) return 0;
  return store.writer().read([&](sql::Connection& c) {
    return c.int64("SELECT id FROM message WHERE folderId = ? AND uid = ?", folderID, header.uid).value_or(0);
  });
}

std::string messageColumn(Store& store, std::int64_t rowID, const std::string& column) {
  return store.writer().read([&](sql::Connection& c) {
    std::string value = "NULL";
    // A column name can't be a bound parameter, so it becomes part of the SQL text, and an
    // expression works as well. A missing row leaves "NULL", the same result as a null column.
    c.each("SELECT CAST(" + column + " AS TEXT) FROM message WHERE id = ?",
           [&](const sql::Row& row) { value = row.optionalText(0).value_or("NULL"); }, rowID);
    return value;
  });
}

}  // namespace quillmere::testing
