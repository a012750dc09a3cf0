#include "store/Store.h"

#include "base/Unicode.h"
#include "store/AddressList.h"
#include "store/BodyState.h"
#include "store/IdList.h"

namespace quillmere {
std::vector<Indexable> Store::messagesToIndex(int limit) {
  return writer().read([&](sql::Connection& c) {
    return c.all<Indexable>(
        "SELECT m.id, m.accountId, m.threadKey, m.subject, m.fromName, m.fromEmail, m.toJSON, m.snippet, m.date\n"
        "FROM message m INDEXED BY message_unindexed JOIN folder f ON f.id = m.folderId\n"
        // The body state as a literal: the partial index is used only for
        // the very condition it was made with.
        "WHERE m.indexed = 0 AND m.bodyState != " + std::to_string(BodyState::notFetched) +
            " AND f.role NOT IN ('trash', 'junk')\n"
        "ORDER BY m.date DESC LIMIT ?",
        [](const sql::Row& row) {
          return Indexable{row.int64(0),
                           row.text(1),
                           row.text(2),
                           row.text(3),
                           Address{row.text(4), row.text(5)},
                           decodeAddressList(row.text(6)),
                           row.text(7),
                           Date::fromUnix(row.real(8))};
        },
        limit);
  });
}

void Store::markIndexed(const std::vector<std::int64_t>& rowIDs) {
  if (rowIDs.empty()) return;
  writer().write([&](sql::Connection& c) {
    c.execute("UPDATE message SET indexed = 1 WHERE id IN (" + joinIds(rowIDs) + ")");
  });
}

void Store::resetIndexed() {
  writer().write([](sql::Connection& c) { c.run("UPDATE message SET indexed = 0"); });
}

std::int64_t Store::largestMessageID() {
  return writer().read([](sql::Connection& c) { return c.int64("SELECT COALESCE(MAX(id), 0) FROM message").value_or(0); });
}

std::vector<NewMail> Store::newInboxMail(std::int64_t afterID, Date since) {
  // Runs after every snapshot. A first sync stores thousands of older
  // messages above the caller's watermark, and a walk up the row ids would
  // visit each of them on every call though none is new mail. The candidates
  // are instead the inbox folders' rows dated from `since` on (through the
  // folder and date index), and the few that a pending move brings in.
  return writer().read([&](sql::Connection& c) {
    return c.all<NewMail>(
        "WITH inbox (id) AS (SELECT id FROM folder WHERE role = 'inbox'),\n"
        "candidate (id) AS (\n"
        "  SELECT m.id FROM inbox f CROSS JOIN message m INDEXED BY message_folder_date ON m.folderId = f.id\n"
        "  WHERE m.date >= ?2 AND m.id > ?1 AND m.pendingFolderId IS NULL\n"
        "  UNION ALL\n"
        "  SELECT m.id FROM inbox f CROSS JOIN message m INDEXED BY message_pending ON m.pendingFolderId = f.id\n"
        "  WHERE m.date >= ?2 AND m.id > ?1)\n"
        "SELECT m.id, m.accountId, m.threadKey, m.fromName, m.fromEmail, m.subject, m.snippet, m.bodyState, "
        "m.automated, m.toJSON\n"
        "FROM candidate n CROSS JOIN message m ON m.id = n.id\n"
        "WHERE m.seen = 0 AND m.fromEmail NOT IN (SELECT address FROM account)\n"
        "ORDER BY m.id LIMIT 50",
        [](const sql::Row& row) {
          return NewMail{row.int64(0),
                         row.text(1),
                         row.text(2),
                         Address{row.text(3), row.text(4)},
                         row.text(5),
                         row.text(6),
                         row.int64(7) != BodyState::notFetched,
                         row.boolean(8),
                         decodeAddressList(row.text(9))};
        },
        afterID, since.secondsSince1970);
  });
}

bool Store::isAwaitingReply(const std::string& accountID, const std::string& threadKey) {
  return writer().read([&](sql::Connection& c) {
    auto own = ownAddresses(c);
    auto sender = c.text(
        "SELECT m.fromEmail FROM message m INDEXED BY message_thread JOIN folder f ON f.id = "
        "COALESCE(m.pendingFolderId, m.folderId)\n"
        "WHERE m.accountId = ? AND m.threadKey = ? AND f.role NOT IN ('trash', 'junk', 'drafts')\n"
        "ORDER BY m.date DESC LIMIT 1",
        accountID, threadKey);
    return sender && own.contains(Unicode::lowercased(*sender));
  });
}

}  // namespace quillmere
