/*
 * Groups mailing-list messages into one Subscription for each account and sender, and finds the
 * inbox messages of one sender. Both queries place a message in its pending folder if it has one
 * and in its stored folder otherwise, so a local move counts before the server knows of it.
 */
#include "store/AddressList.h"
#include "store/Store.h"

namespace quillmere {
namespace {

// A list that cannot be decoded comes back empty, so it gives an empty address here.
std::string firstRecipient(const std::string& toJSON) {
  auto to = decodeAddressList(toJSON);
  return to.empty() ? "" : to.front().email;
}

}  // namespace

std::vector<Subscription> Store::subscriptions() {
  // Only messages with the header, in the inbox, archive or other folders, are counted. The two
  // inner selects look through all folders of the account, and the one for toJSON also takes
  // messages without the header.
  return writer().read([](sql::Connection& c) {
    return c.all<Subscription>(
        "SELECT m.accountId, m.fromEmail, MAX(m.fromName) AS name, COUNT(*) AS n, SUM(m.seen = 0) AS unread, "
        "MAX(m.date) AS latest,\n"
        "       (SELECT x.listUnsubscribe FROM message x INDEXED BY message_list_sender WHERE x.accountId = m.accountId "
        "AND x.fromEmail = m.fromEmail\n"
        "          AND x.listUnsubscribe != '' ORDER BY x.date DESC LIMIT 1) AS unsubscribe,\n"
        "       (SELECT x.toJSON FROM message x INDEXED BY message_sender WHERE x.accountId = m.accountId AND "
        "x.fromEmail = m.fromEmail ORDER BY x.date DESC LIMIT 1) AS toJSON\n"
        "FROM message m INDEXED BY message_list_sender JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
        "WHERE m.listUnsubscribe != '' AND f.role IN ('inbox', 'archive', 'other')\n"
        "GROUP BY m.accountId, m.fromEmail\n"
        "ORDER BY n DESC",
        [](const sql::Row& row) {
          // Follows the order of the struct, not of the columns: the name is column 2, the address
          // column 1.
          return Subscription{row.text(0),
                              row.text(2),
                              row.text(1),
                              row.int64(3),
                              row.optionalInt64(4).value_or(0),
                              Date::fromUnix(row.real(5)),
                              row.optionalText(6).value_or(""),
                              firstRecipient(row.optionalText(7).value_or("[]"))};
        });
  });
}

// The address must match exactly as stored. Messages without the List-Unsubscribe header are
// included.
std::vector<std::int64_t> Store::inboxMessageRowIDs(const std::string& accountID, const std::string& from) {
  return writer().read([&](sql::Connection& c) {
    return c.all<std::int64_t>(
        "SELECT m.id FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId)\n"
        "WHERE m.accountId = ? AND m.fromEmail = ? AND f.role = 'inbox'",
        [](const sql::Row& row) { return row.int64(0); }, accountID, from);
  });
}

}  // namespace quillmere
