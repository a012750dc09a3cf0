#include "store/Schema.h"

#include "base/Sender.h"

namespace quillmere {
namespace {

constexpr const char* kV1 = R"sql(
CREATE TABLE account (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  address TEXT NOT NULL,
  displayName TEXT NOT NULL DEFAULT '',
  provider TEXT NOT NULL,
  colorIndex INTEGER NOT NULL DEFAULT 0,
  imapHost TEXT NOT NULL,
  imapPort INTEGER NOT NULL,
  imapSecurity TEXT NOT NULL,
  smtpHost TEXT NOT NULL,
  smtpPort INTEGER NOT NULL,
  smtpSecurity TEXT NOT NULL,
  username TEXT NOT NULL,
  authKind TEXT NOT NULL,
  signature TEXT NOT NULL DEFAULT '',
  sortOrder INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE folder (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  accountId TEXT NOT NULL,
  path TEXT NOT NULL,
  role TEXT NOT NULL,
  uidValidity INTEGER NOT NULL DEFAULT 0,
  UNIQUE (accountId, path)
);
CREATE TABLE message (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  accountId TEXT NOT NULL,
  folderId INTEGER NOT NULL,
  uid INTEGER NOT NULL,
  messageId TEXT NOT NULL,
  inReplyTo TEXT NOT NULL DEFAULT '',
  refs TEXT NOT NULL DEFAULT '',
  threadKey TEXT NOT NULL,
  subject TEXT NOT NULL DEFAULT '',
  fromName TEXT NOT NULL DEFAULT '',
  fromEmail TEXT NOT NULL DEFAULT '',
  toJSON TEXT NOT NULL DEFAULT '[]',
  ccJSON TEXT NOT NULL DEFAULT '[]',
  replyTo TEXT NOT NULL DEFAULT '',
  date DOUBLE NOT NULL,
  snippet TEXT NOT NULL DEFAULT '',
  seen INTEGER NOT NULL DEFAULT 0,
  flagged INTEGER NOT NULL DEFAULT 0,
  answered INTEGER NOT NULL DEFAULT 0,
  draft INTEGER NOT NULL DEFAULT 0,
  hasAttachment INTEGER NOT NULL DEFAULT 0,
  size INTEGER NOT NULL DEFAULT 0,
  attachmentsJSON TEXT NOT NULL DEFAULT '[]',
  bodyParts BLOB,
  listUnsubscribe TEXT NOT NULL DEFAULT '',
  bodyState INTEGER NOT NULL DEFAULT 0,
  snoozedUntil DOUBLE,
  pendingFolderId INTEGER,
  UNIQUE (folderId, uid)
);
CREATE INDEX message_thread ON message (accountId, threadKey);
CREATE INDEX message_mid ON message (accountId, messageId);
CREATE INDEX message_folder_date ON message (folderId, date);
CREATE INDEX message_pending ON message (pendingFolderId) WHERE pendingFolderId IS NOT NULL;
CREATE TABLE body (
  messageId INTEGER PRIMARY KEY,
  text TEXT NOT NULL DEFAULT '',
  html TEXT NOT NULL DEFAULT ''
);
CREATE TABLE ref (
  accountId TEXT NOT NULL,
  refId TEXT NOT NULL,
  threadKey TEXT NOT NULL,
  PRIMARY KEY (accountId, refId)
) WITHOUT ROWID;
CREATE TABLE op (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  accountId TEXT NOT NULL,
  kind TEXT NOT NULL,
  messageRowId INTEGER NOT NULL,
  seen INTEGER,
  flagged INTEGER,
  answered INTEGER,
  targetFolderId INTEGER,
  attempts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE outbox (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  accountId TEXT NOT NULL,
  payload BLOB NOT NULL,
  sendAt DOUBLE NOT NULL,
  error TEXT NOT NULL DEFAULT ''
);
CREATE VIRTUAL TABLE message_fts USING fts5 (subject, sender, recipients, body, tokenize = 'unicode61 remove_diacritics 2');
CREATE TRIGGER message_delete AFTER DELETE ON message BEGIN
  DELETE FROM message_fts WHERE rowid = old.id;
  DELETE FROM body WHERE messageId = old.id;
  DELETE FROM op WHERE messageRowId = old.id;
END;
)sql";

constexpr const char* kV3Drafts = R"sql(
CREATE TABLE draft (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  accountId TEXT NOT NULL,
  payload BLOB NOT NULL,
  updatedAt DOUBLE NOT NULL,
  revision INTEGER NOT NULL DEFAULT 1,
  uploadedRevision INTEGER NOT NULL DEFAULT 0,
  serverUID INTEGER,
  deleted INTEGER NOT NULL DEFAULT 0
);
)sql";

constexpr const char* kV7 = R"sql(
CREATE TABLE followup (
  accountId TEXT NOT NULL,
  messageId TEXT NOT NULL,
  remindAt REAL NOT NULL,
  createdAt REAL NOT NULL,
  notified INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (accountId, messageId)
);
CREATE TABLE pin (accountId TEXT NOT NULL, threadKey TEXT NOT NULL, pinnedAt REAL NOT NULL, PRIMARY KEY (accountId, threadKey));
CREATE TABLE rule (id TEXT PRIMARY KEY, payload BLOB NOT NULL, sortOrder INTEGER NOT NULL);
ALTER TABLE account ADD COLUMN aliases TEXT NOT NULL DEFAULT '';
)sql";

// A message row's indexed columns. The index reads its view through
// statements that may not use virtual tables (JSON's table functions among
// them), so the recipients' text ("name address" of every To and then Cc
// address, joined by spaces) is kept in a column of its own, made at
// ingest; the older index's own copy of it is kept as it was.
constexpr const char* kTextIndexOverRows = R"sql(
ALTER TABLE message ADD COLUMN recipients TEXT NOT NULL DEFAULT '';
UPDATE message SET recipients = f.recipients FROM message_fts f WHERE f.rowid = message.id AND f.recipients != '';
ALTER TABLE body ADD COLUMN fullText TEXT;
UPDATE body SET fullText = f.body FROM message_fts f WHERE f.rowid = body.messageId AND f.body IS NOT body.text;
CREATE VIEW message_text (id, subject, sender, recipients, body) AS
SELECT m.id, m.subject, m.fromName || ' ' || m.fromEmail, m.recipients, COALESCE(b.fullText, b.text, '')
FROM message m LEFT JOIN body b ON b.messageId = m.id;
DROP TRIGGER message_delete;
DROP TABLE message_fts;
CREATE VIRTUAL TABLE message_fts USING fts5 (subject, sender, recipients, body,
  tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2', content = 'message_text', content_rowid = 'id');
INSERT INTO message_fts (message_fts) VALUES ('rebuild');
CREATE TRIGGER message_delete BEFORE DELETE ON message BEGIN
  DELETE FROM message_fts WHERE rowid = old.id;
  DELETE FROM body WHERE messageId = old.id;
  DELETE FROM op WHERE messageRowId = old.id;
END;
)sql";

void backfillAutomated(sql::Connection& c) {
  std::vector<std::int64_t> automated;
  c.each("SELECT id, fromEmail, listUnsubscribe FROM message", [&](const sql::Row& row) {
    if (Sender::isAutomated(row.text(1), row.text(2))) automated.push_back(row.int64(0));
  });
  for (auto id : automated) c.run("UPDATE message SET automated = 1 WHERE id = ?", id);
}

}  // namespace

sql::Migrator mailDatabaseMigrator() {
  sql::Migrator migrator;
  migrator.registerMigration("v1", [](sql::Connection& c) { c.execute(kV1); });
  migrator.registerMigration("v3-drafts", [](sql::Connection& c) { c.execute(kV3Drafts); });
  migrator.registerMigration("v4-spotlight", [](sql::Connection& c) {
    c.execute("ALTER TABLE message ADD COLUMN indexed INTEGER NOT NULL DEFAULT 0");
  });
  migrator.registerMigration("v5-sender-index", [](sql::Connection& c) {
    c.execute("CREATE INDEX IF NOT EXISTS message_sender ON message (accountId, fromEmail, date)");
  });
  migrator.registerMigration("v2-automated", [](sql::Connection& c) {
    c.execute("ALTER TABLE message ADD COLUMN automated INTEGER NOT NULL DEFAULT 0");
    backfillAutomated(c);
  });
  migrator.registerMigration("v6-speed-indexes", [](sql::Connection& c) {
    c.execute(
        "CREATE INDEX IF NOT EXISTS message_unread ON message (accountId, threadKey) WHERE seen = 0;"
        "CREATE INDEX IF NOT EXISTS message_snoozed ON message (snoozedUntil) WHERE snoozedUntil IS NOT NULL;"
        "CREATE INDEX IF NOT EXISTS message_person ON message (accountId, threadKey, fromEmail) WHERE automated = 0;"
        "ANALYZE;");
  });
  migrator.registerMigration("v7-followups-pins-rules", [](sql::Connection& c) { c.execute(kV7); });
  migrator.registerMigration("v8-outbox-claim", [](sql::Connection& c) {
    c.execute(
        "ALTER TABLE outbox ADD COLUMN claimedAt REAL;"
        "ALTER TABLE outbox ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;");
  });
  // A UID names a message only together with its folder's UIDVALIDITY.
  migrator.registerMigration("v9-draft-uid-validity", [](sql::Connection& c) {
    c.execute("ALTER TABLE draft ADD COLUMN serverUIDValidity INTEGER;");
  });
  // The unseen-row passes (unread counts, newest unread conversations) read
  // dates, folders and snoozes of every unseen message; carrying those in the
  // partial index spares a table lookup per row, which after every commit
  // means a cold page per row.
  migrator.registerMigration("v10-unread-covering", [](sql::Connection& c) {
    c.execute(
        "DROP INDEX IF EXISTS message_unread;"
        "CREATE INDEX message_unread ON message (accountId, threadKey, date, folderId, pendingFolderId, snoozedUntil) "
        "WHERE seen = 0;"
        "ANALYZE message_unread;");
  });
  // The body prefetch asks for the newest messages still without a body,
  // twenty at a time; without this every batch sorted all of the account's
  // messages.
  migrator.registerMigration("v11-missing-body", [](sql::Connection& c) {
    c.execute(
        "CREATE INDEX IF NOT EXISTS message_missing_body ON message (accountId, date) "
        "WHERE bodyState = 0 AND pendingFolderId IS NULL;");
  });
  // The bytes a server accepted, kept from its reply to DATA until the Sent
  // copy and the replied message's \Answered are done, so a stop in between
  // neither loses the copy nor offers the message for sending again.
  migrator.registerMigration("v12-outbox-accepted", [](sql::Connection& c) {
    c.execute("ALTER TABLE outbox ADD COLUMN acceptedBytes BLOB;");
  });
  // A move replaces the message's queued move, found by its row; without an
  // index every row of a moved conversation read the whole op table. The
  // starred list groups the few flagged messages, which otherwise took a
  // pass over every message.
  migrator.registerMigration("v13-op-message-starred", [](sql::Connection& c) {
    c.execute(
        "CREATE INDEX IF NOT EXISTS op_message ON op (messageRowId);"
        "CREATE INDEX IF NOT EXISTS message_starred ON message "
        "(accountId, threadKey, date, folderId, pendingFolderId, seen, flagged, hasAttachment) WHERE flagged = 1;");
  });
  // The subscriptions view groups the list messages by sender; without an
  // index of its own it visited every message of every account in the table.
  migrator.registerMigration("v14-message-list-sender", [](sql::Connection& c) {
    c.execute(
        "CREATE INDEX IF NOT EXISTS message_list_sender ON message "
        "(accountId, fromEmail, date, seen, fromName, folderId, pendingFolderId) WHERE listUnsubscribe != '';");
  });
  // A search typed letter by letter starts with one- and two-letter
  // prefixes, which otherwise merge the lists of every word they begin
  // ("m" is most of the mail). FTS5 takes its prefix lengths only when the
  // table is made, so the table is made again around the same rows (the
  // index grows by about a third).
  migrator.registerMigration("v15-search-prefixes", [](sql::Connection& c) {
    c.execute(
        "CREATE TEMP TABLE message_fts_rows AS SELECT rowid AS id, subject, sender, recipients, body FROM message_fts;"
        "DROP TABLE message_fts;"
        "CREATE VIRTUAL TABLE message_fts USING fts5 (subject, sender, recipients, body, "
        "tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2');"
        "INSERT INTO message_fts (rowid, subject, sender, recipients, body) "
        "SELECT id, subject, sender, recipients, body FROM message_fts_rows;"
        "DROP TABLE message_fts_rows;");
  });
  // The Message-ID a sender gave the message it claimed, written with the
  // claim, so a stop before the server's answer leaves something to look for
  // in the Sent folder.
  migrator.registerMigration("v16-outbox-sending-id", [](sql::Connection& c) {
    c.execute("ALTER TABLE outbox ADD COLUMN sendingMessageId TEXT;");
  });
  // The newest-row walks (folder lists, searches that match much of the
  // mail, the waiting list) read a conversation's account and key beside
  // each row's date; carried in the index they cost no table row each, which
  // from a new process is a page read apiece. The row id right after the
  // date keeps the walks' order (date, then id) the index's own, unsorted.
  // No ANALYZE: figures for this index alone would draw queries it does not
  // serve (the starred list) away from their own.
  migrator.registerMigration("v17-folder-date-covering", [](sql::Connection& c) {
    c.execute(
        "DROP INDEX IF EXISTS message_folder_date;"
        "CREATE INDEX message_folder_date ON message (folderId, date, id, accountId, threadKey, pendingFolderId);");
  });
  // The desktop search's feed asks for the newest messages with a body not
  // yet indexed, 400 at a time; without an index each batch read and sorted
  // every message, a pass the application's end had to wait for.
  migrator.registerMigration("v18-unindexed", [](sql::Connection& c) {
    c.execute("CREATE INDEX IF NOT EXISTS message_unindexed ON message (date) WHERE indexed = 0 AND bodyState != 0;");
  });
  // The text index keeps no copy of the bodies: it reads its columns from a
  // view over the message and body rows, so a body's text is stored once
  // instead of twice (the copy was a third of the file and a third of what
  // a stored body wrote). The body keeps its full text only where the index
  // must see something else than its text (the plain text of an HTML-only
  // body, the cut of a very long one). The index is built again from what
  // the rows hold; the deleting trigger runs before the row goes, while the
  // view still gives what is to be taken out of the index.
  migrator.registerMigration("v19-text-index-over-rows", [](sql::Connection& c) {
    c.execute(kTextIndexOverRows);
  });
  // The Message-ID every copy of a draft is appended under, recorded before
  // the first append, so a copy whose UID a stop kept from being recorded
  // can be found in Drafts and removed instead of staying as a second draft.
  migrator.registerMigration("v20-draft-upload-id", [](sql::Connection& c) {
    c.execute("ALTER TABLE draft ADD COLUMN uploadMessageId TEXT;");
  });
  // The bytes of a claimed message, recorded just before they go to the
  // server after DATA: a send stopped before that point never left the
  // machine and is sent again, and one stopped after it keeps what the Sent
  // copy is made from.
  migrator.registerMigration("v21-outbox-handed-over", [](sql::Connection& c) {
    // A claim left by an earlier version may have been handed over: it
    // counts as one whose bytes are unknown.
    c.execute(
        "ALTER TABLE outbox ADD COLUMN handedOverBytes BLOB;"
        "UPDATE outbox SET handedOverBytes = x'' WHERE claimedAt IS NOT NULL AND acceptedBytes IS NULL;");
  });
  // How far down each folder's backfill has asked, kept across restarts: a
  // walk that starts again at the lowest stored UID never gets past a range
  // of UIDs with no messages longer than one run covers.
  migrator.registerMigration("v22-folder-backfill-cursor", [](sql::Connection& c) {
    c.execute("ALTER TABLE folder ADD COLUMN backfillCursor INTEGER;");
  });
  // A move handed to the server whose answer is not yet recorded: after a
  // stop only the server can say whether it was carried out, so the op
  // stays until a push has asked, whatever the user did meanwhile.
  migrator.registerMigration("v23-op-in-flight", [](sql::Connection& c) {
    c.execute("ALTER TABLE op ADD COLUMN inFlight INTEGER NOT NULL DEFAULT 0;");
  });
  // The hierarchy delimiter the server listed each folder with: a name is
  // cut into levels at it alone, so "Release v1.2" on a server that uses "/"
  // stays one name. Rows from before read NULL and are cut at both.
  migrator.registerMigration("v24-folder-delimiter", [](sql::Connection& c) {
    c.execute("ALTER TABLE folder ADD COLUMN delimiter TEXT;");
  });
  // What settles a move whose answer was lost without guessing: the
  // target's UIDNEXT just before the move went out (the copies take UIDs
  // from it up, in the order of their sources), and whether the server is
  // known to have moved the message while its copy is not yet found. Ops
  // from before read NULL and 0, and are settled by a search.
  migrator.registerMigration("v25-op-move-copy", [](sql::Connection& c) {
    c.execute("ALTER TABLE op ADD COLUMN targetUidNext INTEGER;"
              "ALTER TABLE op ADD COLUMN awaitingCopy INTEGER NOT NULL DEFAULT 0;");
  });
  return migrator;
}

}  // namespace quillmere
