/*
 * Stores reminders in the followup table, one row per account and Message-ID. The conversation
 * isn't stored with them: followUps() looks it up in message at each read, so a reminder set
 * before its sent copy arrives gains a threadKey later without an update.
 */
#include "store/Store.h"

namespace quillmere {

// The upsert needs a unique key on (accountId, messageId). Setting again clears notified, so the
// moved reminder is pending once more, while createdAt keeps its first value.
void Store::setFollowUp(const std::string& accountID, const std::string& messageID, Date remindAt) {
  writer().write([&](sql::Connection& c) {
    c.run(
        "INSERT INTO followup (accountId, messageId, remindAt, createdAt, notified) VALUES (?, ?, ?, ?, 0)\n"
        "ON CONFLICT (accountId, messageId) DO UPDATE SET remindAt = excluded.remindAt, notified = 0",
        accountID, messageID, remindAt.secondsSince1970, clock_().secondsSince1970);
  });
}

void Store::removeFollowUp(const std::string& accountID, const std::string& messageID) {
  writer().write([&](sql::Connection& c) {
    c.run("DELETE FROM followup WHERE accountId = ? AND messageId = ?", accountID, messageID);
  });
}

// Finds the reminders through stored messages, so one whose message isn't stored yet is left in
// place.
void Store::removeFollowUps(const std::string& accountID, const std::string& threadKey) {
  writer().write([&](sql::Connection& c) {
    c.run(
        "DELETE FROM followup WHERE accountId = ? AND messageId IN\n"
        "  (SELECT messageId FROM message INDEXED BY message_thread WHERE accountId = ? AND threadKey = ?)",
        accountID, accountID, threadKey);
  });
}

void Store::markFollowUpNotified(const std::string& accountID, const std::string& messageID) {
  writer().write([&](sql::Connection& c) {
    c.run("UPDATE followup SET notified = 1 WHERE accountId = ? AND messageId = ?", accountID, messageID);
  });
}

std::vector<FollowUp> Store::followUps() {
  return writer().read([](sql::Connection& c) {
    // One Message-ID can have several rows, such as copies in different folders; LIMIT 1 keeps the
    // subquery to one.
    return c.all<FollowUp>(
        "SELECT u.accountId, u.messageId, u.remindAt, u.notified,\n"
        "       (SELECT m.threadKey FROM message m INDEXED BY message_mid WHERE m.accountId = u.accountId AND "
        "m.messageId = u.messageId LIMIT 1) AS threadKey\n"
        "FROM followup u ORDER BY u.remindAt",
        [](const sql::Row& row) {
          return FollowUp{row.text(0), row.text(1), Date::fromUnix(row.real(2)), row.boolean(3),
                          row.optionalText(4)};
        });
  });
}

}  // namespace quillmere
