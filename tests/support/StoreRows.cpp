/*
 * Inserts folder, message and account rows with plain SQL, each in one write on the store's writer
 * connection. A message also gets its text index entry in that same write. The functions don't
 * create rows for one another, so a test adds the account and folder it wants and passes the
 * returned folder id on in TestMessage.
 */
#include "tests/support/StoreRows.h"

#include "store/TextIndex.h"

namespace quillmere::testing {

std::int64_t addTestFolder(Store& store, const std::string& accountID, const std::string& path, FolderRole role) {
  return store.writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO folder (accountId, path, role) VALUES (?, ?, ?)", accountID, path, rawValue(role));
    return c.lastInsertRowID();
  });
}

std::int64_t addTestMessage(Store& store, const TestMessage& m) {
  return store.writer().write([&](sql::Connection& c) {
    std::int64_t uid = m.uid;
    // COALESCE covers an empty folder: MAX is NULL there and the first uid is 1, while a highest
    // uid of 41 gives 42.
    if (uid == 0) uid = c.int64("SELECT COALESCE(MAX(uid), 0) + 1 FROM message WHERE folderId = ?", m.folderID).value();
    // Uid 5 in folder 2 becomes "<5.2@test>", so defaults differ between folders too. The thread
    // key then falls back to this id, giving the message a conversation of its own.
    std::string messageID = m.messageID.empty()
                                ? "<" + std::to_string(uid) + "." + std::to_string(m.folderID) + "@test>"
                                : m.messageID;
    std::string threadKey = m.threadKey.empty() ? messageID : m.threadKey;
    c.run(
        "INSERT INTO message (accountId, folderId, uid, messageId, threadKey, subject, fromName, fromEmail, toJSON, "
        "date, seen, flagged, answered, bodyState, snippet, listUnsubscribe, automated, snoozedUntil, "
        "pendingFolderId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        m.accountID, m.folderID, uid, messageID, threadKey, m.subject, m.fromName, m.fromEmail, m.toJSON, m.date,
        m.seen, m.flagged, m.answered, m.bodyState, m.snippet, m.listUnsubscribe, m.automated, m.snoozedUntil,
        m.pendingFolderID);
    auto id = c.lastInsertRowID();
    // Comes after the INSERT because it is given only the row id.
    TextIndex::addFromView(c, id);
    return id;
  });
}

void addTestAccount(Store& store, const std::string& id, const std::string& address, const std::string& aliases) {
  store.writer().write([&](sql::Connection& c) {
    // The id doubles as the account's name and the address as its username.
    c.run(
        "INSERT INTO account (id, name, address, provider, imapHost, imapPort, imapSecurity, smtpHost, smtpPort, "
        "smtpSecurity, username, authKind, aliases) VALUES (?, ?, ?, 'imap', 'imap.test', 993, 'tls', 'smtp.test', "
        "465, 'tls', ?, 'password', ?)",
        id, id, address, address, aliases);
  });
}

}  // namespace quillmere::testing
