/*
 * Checks the store's database from the outside: its schema, its file modes, its query plans and
 * what survives an upgrade. The upgrade tests share one path: an inner scope opens a bare
 * database, migrates it to a named step and writes rows as raw SQL. After that scope ends, the
 * remaining steps run and a Store opens the same file, so the result is read through the code the
 * app uses. Tests that need no file pass std::nullopt and get a database in memory. The expected
 * step lists and the count of steps are written out, so a new migration has to be added to them.
 */
#include "store/Store.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "store/Schema.h"
#include "store/TextIndex.h"
#include "text/Calendar.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using sql::Connection;
using sql::Row;

std::vector<std::string> columns(Store& store, const std::string& table) {
  return store.writer().read([&](Connection& c) {
    return c.all<std::string>("SELECT name FROM pragma_table_info(?) ORDER BY cid", [](const Row& r) { return r.text(0); }, table);
  });
}

TEST(StoreTest, NewFileRunsEveryMigrationInRegistrationOrder) {
  testing::TempDir dir;
  auto path = dir / "nested/folders/mail.sqlite";
  {
    // The folders "nested/folders" do not exist yet, so this also checks that opening a store
    // makes its missing parents.
    Store store(path);
    EXPECT_EQ(sql::Migrator::appliedIdentifiers(store.writer()), Store::migrationIdentifiers());
    auto messageColumns = columns(store, "message");
    // The size is unsigned, so size() - 3 on a shorter list would wrap to a huge index. ASSERT
    // ends the test before that can happen.
    ASSERT_GE(messageColumns.size(), 3u);
    // Positions are counted from the end because SQLite appends an added column after the existing
    // ones. This pins the order in which the later columns arrived without listing the whole
    // table.
    EXPECT_EQ(messageColumns[messageColumns.size() - 3], "indexed");
    EXPECT_EQ(messageColumns[messageColumns.size() - 2], "automated");
    EXPECT_EQ(messageColumns.back(), "recipients");
    EXPECT_EQ(columns(store, "body"), (std::vector<std::string>{"messageId", "text", "html", "fullText"}));
    EXPECT_EQ(columns(store, "account").back(), "aliases");
    EXPECT_EQ(columns(store, "outbox"), (std::vector<std::string>{"id", "accountId", "payload", "sendAt", "error", "claimedAt", "attempts",
                                                                     "acceptedBytes", "sendingMessageId",
                                                                     "handedOverBytes"}));
    EXPECT_EQ(columns(store, "draft").back(), "uploadMessageId");
    auto opColumns = columns(store, "op");
    // Guards the iterator arithmetic below, which would step before begin() with fewer than three
    // columns.
    ASSERT_GE(opColumns.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(opColumns.end() - 3, opColumns.end()),
              (std::vector<std::string>{"inFlight", "targetUidNext", "awaitingCopy"}));
  }
  // Reopening runs nothing: a migration that would fail if run again is not run.
  Store again(path);
  // One identifier for each of the 25 steps, so the second opening has neither lost nor recorded a
  // step twice. The number grows with each new migration.
  EXPECT_EQ(sql::Migrator::appliedIdentifiers(again.writer()).size(), 25u);
}

// Mail is private whatever the umask: a new store makes its folders 0700 and
// the database with its -wal and -shm files 0600; opening a database made
// under a looser umask narrows what is there.
TEST(StoreTest, TheDatabaseAndItsFoldersAreTheUsersAlone) {
  using testing::fileMode;
  // With 022 a plain create would give folders 0755 and files 0644, so the stricter modes expected
  // below can only come from the store itself.
  testing::ScopedUmask umask(022);
  testing::TempDir dir;
  auto folder = dir / "share/Quillmere";
  auto path = folder / "mail.sqlite";
  auto files = {path, folder / "mail.sqlite-wal", folder / "mail.sqlite-shm"};
  // This store stays open to the end of the test. SQLite normally removes the -wal and -shm files
  // when the last connection closes, and their modes could not be read then.
  Store store(path);
  EXPECT_EQ(fileMode(dir / "share"), 0700);
  EXPECT_EQ(fileMode(folder), 0700);
  for (const auto& file : files) EXPECT_EQ(fileMode(file), 0600) << file;

  // Loosens the folder and the three files by hand, to 0755 and 0644, to stand for a database made
  // under another umask. The outer "share" folder is left as it is.
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  for (const auto& file : files) std::filesystem::permissions(file, std::filesystem::perms(0644));
  // Opens the same path a second time while the first store is still open, so the modes must be
  // narrowed on files already in use.
  Store again(path);
  EXPECT_EQ(fileMode(folder), 0700);
  for (const auto& file : files) EXPECT_EQ(fileMode(file), 0600) << file;
  EXPECT_EQ(sql::Migrator::appliedIdentifiers(again.writer()), Store::migrationIdentifiers());
}

TEST(StoreTest, SchemaHasTheNamedIndexesAndTrigger) {
  Store store(std::nullopt);
  auto names = store.writer().read([](Connection& c) {
    // Names starting with sqlite_ are left out because SQLite makes those itself, for example the
    // automatic indexes behind primary keys and unique constraints. Indexes and triggers share one
    // sorted list, so an unexpected addition fails as surely as a missing name.
    return c.all<std::string>("SELECT name FROM sqlite_master WHERE type IN ('index', 'trigger') AND name NOT LIKE 'sqlite_%' ORDER BY name",
                              [](const Row& r) { return r.text(0); });
  });
  EXPECT_EQ(names, (std::vector<std::string>{"message_delete", "message_folder_date", "message_list_sender",
                                             "message_mid", "message_missing_body", "message_pending", "message_person",
                                             "message_sender", "message_snoozed", "message_starred", "message_thread",
                                             "message_unindexed", "message_unread", "op_message"}));
  // sqlite_master keeps the text of the CREATE statement, which is where the condition of a
  // partial index can be read.
  auto partial = store.writer().read([](Connection& c) { return *c.text("SELECT sql FROM sqlite_master WHERE name = 'message_person'"); });
  EXPECT_NE(partial.find("WHERE automated = 0"), std::string::npos);
  // The body prefetch's query reads its twenty rows from the index, without
  // sorting every message of the account.
  auto plan = store.writer().read([](Connection& c) {
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail of a step. The steps are joined by
    // line breaks so that a failure can print the whole plan.
    std::string steps;
    c.each("EXPLAIN QUERY PLAN SELECT m.id FROM message m JOIN folder f ON f.id = m.folderId "
           "WHERE m.accountId = 'a' AND m.bodyState = 0 AND m.pendingFolderId IS NULL ORDER BY m.date DESC LIMIT 20",
           [&](const Row& r) { steps += r.text(3) + "\n"; });
    return steps;
  });
  EXPECT_NE(plan.find("message_missing_body"), std::string::npos) << plan;
  // SQLite names a separate sort "USE TEMP B-TREE FOR ORDER BY". Without one the index already
  // delivers the rows by date, and LIMIT 20 can stop the read early.
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

TEST(StoreTest, FilePreparedUpToV7GetsTheLaterMigrations) {
  testing::TempDir dir;
  auto path = dir / "mail.sqlite";
  {
    // Opened as a bare sql::Database because a Store would run every migration at once, and the
    // file has to stop at v7.
    auto db = sql::Database::openFile(path);
    mailDatabaseMigrator().migrate(*db, "v7-followups-pins-rules");
    // The row is written before v8, so it cannot name the claim and attempt columns. The checks at
    // the end show what such a row holds once they exist.
    db->write([](Connection& c) { c.run("INSERT INTO outbox (accountId, payload, sendAt) VALUES ('a', x'7B7D', 0)"); });
  }
  // migrate returns the steps run by this call, in order, not those already recorded in the file.
  // The list therefore starts just after v7.
  auto ran = mailDatabaseMigrator().migrate(*sql::Database::openFile(path));
  EXPECT_EQ(ran, (std::vector<std::string>{"v8-outbox-claim", "v9-draft-uid-validity", "v10-unread-covering",
                                           "v11-missing-body", "v12-outbox-accepted", "v13-op-message-starred",
                                           "v14-message-list-sender", "v15-search-prefixes", "v16-outbox-sending-id",
                                           "v17-folder-date-covering", "v18-unindexed",
                                           "v19-text-index-over-rows", "v20-draft-upload-id",
                                           "v21-outbox-handed-over", "v22-folder-backfill-cursor",
                                           "v23-op-in-flight", "v24-folder-delimiter",
                                           "v25-op-move-copy"}));
  Store store(path);
  auto row = store.writer().read([](Connection& c) {
    // The pair starts as false and 0. If the upgrade had lost the row, the callback would not run
    // and the check for a null claim would fail, so that check also proves the row is still there.
    std::pair<bool, std::int64_t> result;
    c.each("SELECT claimedAt, attempts FROM outbox", [&](const Row& r) { result = {r.isNull(0), r.int64(1)}; });
    return result;
  });
  // An old queued row comes out unclaimed, as NULL rather than a zero time, and with no attempts
  // counted.
  EXPECT_TRUE(row.first);
  EXPECT_EQ(row.second, 0);
}

// Returns the detail text of each step of the plan, one to a line. EXPLAIN QUERY PLAN does not
// execute the statement, so a DELETE can be passed without losing rows. Nothing is bound here, so
// values must stand in the statement as literals.
std::string queryPlan(Store& store, const std::string& statement) {
  return store.writer().read([&](Connection& c) {
    std::string steps;
    c.each("EXPLAIN QUERY PLAN " + statement, [&](const Row& r) { steps += r.text(3) + "\n"; });
    return steps;
  });
}

// A database made before the queue and starred indexes keeps its queued
// changes and flags, and its queue and starred reads then use the indexes.
TEST(StoreTest, FilePreparedUpToV12GetsTheQueueAndStarredIndexes) {
  testing::TempDir dir;
  auto path = dir / "mail.sqlite";
  {
    auto db = sql::Database::openFile(path);
    mailDatabaseMigrator().migrate(*db, "v12-outbox-accepted");
    // One starred message and one queued move for it, written in the layout that has neither of
    // the two indexes.
    db->write([](Connection& c) {
      c.run("INSERT INTO message (id, accountId, folderId, uid, messageId, threadKey, date, flagged) "
            "VALUES (7, 'a', 1, 1, 'm', 't', 0, 1)");
      c.run("INSERT INTO op (accountId, kind, messageRowId, targetFolderId) VALUES ('a', 'move', 7, 2)");
    });
  }
  auto ran = mailDatabaseMigrator().migrate(*sql::Database::openFile(path));
  EXPECT_EQ(ran, (std::vector<std::string>{"v13-op-message-starred", "v14-message-list-sender", "v15-search-prefixes",
                                           "v16-outbox-sending-id", "v17-folder-date-covering", "v18-unindexed",
                                           "v19-text-index-over-rows", "v20-draft-upload-id",
                                           "v21-outbox-handed-over", "v22-folder-backfill-cursor",
                                           "v23-op-in-flight", "v24-folder-delimiter",
                                           "v25-op-move-copy"}));
  Store store(path);
  auto kept = store.writer().read([](Connection& c) {
    // One op row plus a flagged value of 1 gives 2. A lost change or a cleared star would give 1.
    return *c.int64("SELECT (SELECT count(*) FROM op WHERE messageRowId = 7) + (SELECT flagged FROM message WHERE id = 7)");
  });
  EXPECT_EQ(kept, 2);
  // Looks up changes by message, which is what the op_message index is for. The name must appear
  // in the plan, otherwise the whole queue would be scanned.
  auto opPlan = queryPlan(store, "DELETE FROM op WHERE messageRowId = 7 AND kind = 'move'");
  EXPECT_NE(opPlan.find("op_message"), std::string::npos) << opPlan;
  auto starredPlan = queryPlan(store,
                               "SELECT m.accountId, m.threadKey, MAX(m.date) AS latest, SUM(m.seen = 0), SUM(m.flagged), "
                               "SUM(m.hasAttachment) FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, "
                               "m.folderId) WHERE m.flagged = 1 AND f.role NOT IN ('trash', 'junk') "
                               "GROUP BY m.accountId, m.threadKey ORDER BY latest DESC LIMIT 3");
  // "COVERING INDEX" means that SQLite takes every column it needs from the index and does not
  // visit the message rows. Adding a column to this query that the index lacks would lose the
  // phrase and fail here.
  EXPECT_NE(starredPlan.find("COVERING INDEX message_starred"), std::string::npos) << starredPlan;
}

// The row ids each full-text match finds, in row order.
std::vector<std::vector<std::int64_t>> matchingRows(Connection& c, const std::vector<std::string>& matches) {
  // The result has one entry for each match, in the same order, and an empty entry where nothing
  // is found. Two runs over the same matches can therefore be compared with a single ==.
  std::vector<std::vector<std::int64_t>> found;
  for (const auto& match : matches)
    found.push_back(c.all<std::int64_t>("SELECT rowid FROM message_fts WHERE message_fts MATCH ? ORDER BY rowid",
                                        [](const Row& r) { return r.int64(0); }, match));
  return found;
}

// The search table is made again with prefix indexes: mail stored before
// finds exactly what it found, deleting a message still takes its text
// along, and new mail is searchable.
TEST(StoreTest, FilePreparedUpToV14KeepsItsSearches) {
  testing::TempDir dir;
  auto path = dir / "mail.sqlite";
  // A quoted term followed by * is a prefix search, and "sender :" or "subject :" limits it to one
  // column. The terms run from one letter to whole words, because prefixes of one and two letters
  // are the ones that get their own index in v15.
  const std::vector<std::string> matches = {"\"z\" *", "\"ze\" *", "\"zeppelin\" *", "\"m\" *", "\"me\" *",
                                            "\"meeting\" *", "sender : \"an\" *", "\"emile\" *", "\"e\" *",
                                            "\"me\" * AND \"z\" *", "subject : \"q\" *"};
  // The same search runs before and after the upgrade, so any difference comes from the
  // migrations.
  auto search = [&](Connection& c) { return matchingRows(c, matches); };
  std::vector<std::vector<std::int64_t>> before;
  {
    auto db = sql::Database::openFile(path);
    mailDatabaseMigrator().migrate(*db, "v14-message-list-sender");
    db->write([](Connection& c) {
      c.run("INSERT INTO folder (id, accountId, path, role) VALUES (1, 'a', 'INBOX', 'inbox')");
      const std::vector<std::array<const char*, 5>> texts = {
          {"Zeppelin tour", "Ann", "ann@x.com", " me@x.com", "meet at the hangar"},
          {"Meeting notes", "Émile", "emile@x.com", " me@x.com", "the zebra memo"},
          {"Quarterly", "Bob", "bob@x.com", "Ann ann@x.com", "nothing else"},
          {"", "", "", "", ""},
      };
      std::int64_t id = 0;
      // Ids count from 1, and each message gets its own conversation and a later date: message 2
      // is "t2" at 2000. The last row has only empty texts, so the rebuilt index also meets a
      // message without words.
      for (const auto& [subject, name, email, recipients, body] : texts) {
        ++id;
        c.run("INSERT INTO message (id, accountId, folderId, uid, messageId, threadKey, subject, fromName, fromEmail, date) "
              "VALUES (?, 'a', 1, ?, ?, ?, ?, ?, ?, ?)",
              id, id, "m" + std::to_string(id), "t" + std::to_string(id), std::string(subject), std::string(name),
              std::string(email), 1000.0 * id);
        c.run("INSERT INTO body (messageId, text) VALUES (?, ?)", id, std::string(body));
        // The rowid is the message id, which is how a match leads back to its message. The sender
        // column holds name and address together, so either one can be searched.
        c.run("INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, ?)", id,
              std::string(subject), std::string(name) + " " + email, std::string(recipients), std::string(body));
      }
    });
    before = db->read(search);
  }
  // Fixed expectations for two of the searches. Without them, two empty results would compare
  // equal below and prove nothing.
  EXPECT_EQ(before[0], (std::vector<std::int64_t>{1, 2}));  // zeppelin, zebra
  EXPECT_EQ(before[7], (std::vector<std::int64_t>{2}));     // Émile without its accent

  auto ran = mailDatabaseMigrator().migrate(*sql::Database::openFile(path));
  EXPECT_EQ(ran, (std::vector<std::string>{"v15-search-prefixes", "v16-outbox-sending-id", "v17-folder-date-covering",
                                           "v18-unindexed", "v19-text-index-over-rows", "v20-draft-upload-id",
                                           "v21-outbox-handed-over", "v22-folder-backfill-cursor",
                                           "v23-op-in-flight", "v24-folder-delimiter",
                                           "v25-op-move-copy"}));
  Store store(path);
  // Compares all eleven searches at once, including the accent, the column filters and the AND.
  EXPECT_EQ(store.writer().read(search), before);
  auto definition = store.writer().read([](Connection& c) { return *c.text("SELECT sql FROM sqlite_master WHERE name = 'message_fts'"); });
  // The option asks FTS5 for extra indexes of one-letter and two-letter prefixes. The search
  // results are the same without it, so only the table's definition can show that it is there.
  EXPECT_NE(definition.find("prefix = '1 2'"), std::string::npos) << definition;
  auto temporary = store.writer().read([](Connection& c) { return *c.int64("SELECT count(*) FROM sqlite_temp_master"); });
  EXPECT_EQ(temporary, 0);

  // The time and the UTC calendar are fixed, so parsing the search does not depend on the clock or
  // the settings of the machine.
  ThreadQuery query(ThreadQuery::Scope::role(FolderRole::inbox), std::nullopt, false,
                    SearchQuery::parse("ze", Date::fromUnix(10'000), Calendar("UTC", Calendar::kMonday, "en_US")), std::nullopt, 50);
  auto keys = [&] {
    std::vector<std::string> out;
    for (const auto& thread : store.threads(query, Date::fromUnix(10'000))) out.push_back(thread.threadKey);
    return out;
  };
  // "ze" finds zebra in message 2 and Zeppelin in message 1. The newer conversation comes first:
  // t2 at 2000, then t1 at 1000.
  EXPECT_EQ(keys(), (std::vector<std::string>{"t2", "t1"}));
  // The row is deleted with plain SQL and not through a Store method, so the clean-up of the
  // search text has to come from the schema itself.
  store.writer().write([](Connection& c) { c.run("DELETE FROM message WHERE id = 1"); });
  EXPECT_EQ(keys(), (std::vector<std::string>{"t2"}));
  EXPECT_EQ(store.writer().read([](Connection& c) { return *c.int64("SELECT count(*) FROM message_fts WHERE rowid = 1"); }), 0);
}

// The folder index gains the conversation and the local move of each row:
// a database made before lists the same conversations, including those
// moved in or out locally, and the walks read the index alone.
TEST(StoreTest, FilePreparedUpToV16GetsTheCoveringFolderIndex) {
  testing::TempDir dir;
  auto path = dir / "mail.sqlite";
  {
    auto db = sql::Database::openFile(path);
    mailDatabaseMigrator().migrate(*db, "v16-outbox-sending-id");
    db->write([](Connection& c) {
      c.run("INSERT INTO folder (id, accountId, path, role) VALUES (1, 'a', 'INBOX', 'inbox'), (2, 'a', 'Archive', 'archive')");
      // The folder and the pending folder are both parameters, so a row can be stored in one
      // folder and shown in another. A bound nullptr becomes NULL, meaning no local move.
      const char* insert =
          "INSERT INTO message (accountId, folderId, uid, messageId, threadKey, date, pendingFolderId) "
          "VALUES ('a', ?, ?, ?, ?, ?, ?)";
      c.run(insert, 1, 1, "m1", "t1", 1000.0, nullptr);
      c.run(insert, 1, 2, "m2", "t2", 3000.0, nullptr);
      c.run(insert, 2, 3, "m3", "t3", 2000.0, 1);  // moved into the inbox here, not yet on the server
      c.run(insert, 1, 4, "m4", "t4", 4000.0, 2);  // moved out
    });
  }
  auto ran = mailDatabaseMigrator().migrate(*sql::Database::openFile(path));
  EXPECT_EQ(ran, (std::vector<std::string>{"v17-folder-date-covering", "v18-unindexed",
                                           "v19-text-index-over-rows", "v20-draft-upload-id",
                                           "v21-outbox-handed-over", "v22-folder-backfill-cursor",
                                           "v23-op-in-flight", "v24-folder-delimiter",
                                           "v25-op-move-copy"}));
  Store store(path);
  ThreadQuery inbox(ThreadQuery::Scope::role(FolderRole::inbox), std::nullopt, false, SearchQuery(), std::nullopt, 50);
  std::vector<std::string> keys;
  for (const auto& thread : store.threads(inbox, Date::fromUnix(10'000))) keys.push_back(thread.threadKey);
  // t4 is the newest at 4000 but is pending to the archive, so it is left out. t3 is stored in the
  // archive but pending to the inbox, so it takes its place by date: 3000, 2000, 1000.
  EXPECT_EQ(keys, (std::vector<std::string>{"t2", "t3", "t1"}));
  // INDEXED BY makes SQLite refuse the statement if it cannot use that index. The comparison of
  // (date, id) continues a walk after the last row seen, and the id decides between messages of
  // the same date, so none is skipped or repeated.
  auto walkPlan = queryPlan(store,
                            "SELECT m.id, m.accountId, m.threadKey, m.date FROM message m INDEXED BY message_folder_date "
                            "WHERE m.folderId = 1 AND m.pendingFolderId IS NULL AND (m.date, m.id) < (5000.0, 99) "
                            "ORDER BY m.date DESC, m.id DESC LIMIT 32");
  // Both halves matter: a covering index spares the visit to the message rows, and the missing
  // sort lets each step of the walk stop at its limit.
  EXPECT_NE(walkPlan.find("COVERING INDEX message_folder_date"), std::string::npos) << walkPlan;
  EXPECT_EQ(walkPlan.find("TEMP B-TREE"), std::string::npos) << walkPlan;
}

// The text index is made again over the rows instead of a copy of their
// text: a database in the older layout finds exactly what it found, the
// copy is gone, the index checks against the rows, and later changes keep
// it right.
// A move an earlier version left on its way has no recorded UIDNEXT: it
// stays on its way, for the push to settle by searching.
TEST(StoreTest, FilePreparedUpToV24KeepsItsMovesOnTheirWay) {
  testing::TempDir dir;
  auto path = dir / "mail.sqlite";
  {
    auto db = sql::Database::openFile(path);
    mailDatabaseMigrator().migrate(*db, "v24-folder-delimiter");
    db->write([](Connection& c) {
      c.run("INSERT INTO folder (id, accountId, path, role) VALUES (1, 'a', 'INBOX', 'inbox'), (2, 'a', 'Archive', "
            "'archive')");
      c.run("INSERT INTO message (id, accountId, folderId, uid, messageId, threadKey, date, pendingFolderId) "
            "VALUES (1, 'a', 1, 7, 'local-1-7', 'local-1-7', 0, 1)");
      // The move is already marked as in flight, and the columns of v25 do not exist yet, so the
      // row cannot say anything about them.
      c.run("INSERT INTO op (accountId, kind, messageRowId, targetFolderId, inFlight) VALUES ('a', 'move', 1, 2, 1)");
    });
  }
  EXPECT_EQ(mailDatabaseMigrator().migrate(*sql::Database::openFile(path)),
            std::vector<std::string>{"v25-op-move-copy"});
  Store store(path);
  auto ops = store.pendingOps("a");
  // ASSERT and not EXPECT, because reading ops[0] from an empty list would be undefined.
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_TRUE(ops[0].inFlight);
  // The value must be absent, not 0, so that a move without a record can be told from one with a
  // recorded number.
  EXPECT_EQ(ops[0].targetUIDNext, std::nullopt);
  EXPECT_FALSE(ops[0].awaitingCopy);
}

TEST(StoreTest, FilePreparedUpToV18IndexesItsRowsWithoutACopy) {
  testing::TempDir dir;
  auto path = dir / "mail.sqlite";
  // Each part of a message is searched: subject, sender, recipients, plain text, text taken from
  // HTML, and both sides of the cut in a long body. "beyond" must find nothing before and after.
  const std::vector<std::string> matches = {"tapir", "\"ta\" *", "\"o\" *", "sender : \"olivia\"", "recipients : \"bo\" *",
                                            "body : \"heron\"", "\"ibis\"", "\"cut\"", "\"beyond\"", "\"emile\" *",
                                            "subject : \"q\" *"};
  auto search = [&](Connection& c) { return matchingRows(c, matches); };
  std::vector<std::vector<std::int64_t>> before;
  {
    auto db = sql::Database::openFile(path);
    mailDatabaseMigrator().migrate(*db, "v18-unindexed");
    // Rows as the store of that layout wrote them: the index's body is the
    // text, the plain text of an HTML-only body, or the cut of a long one.
    db->write([](Connection& c) {
      c.run("INSERT INTO folder (id, accountId, path, role) VALUES (1, 'a', 'INBOX', 'inbox')");
      // One message as the older layout held it. The indexed and recipients fields are the words
      // given to the search table, kept apart from text, html and toJSON because they can differ
      // from them. A null text means that no body was stored.
      struct Old {
        const char* subject;
        const char* fromName;
        const char* fromEmail;
        const char* toJSON;
        const char* text;
        const char* html;
        const char* indexed;
        const char* recipients;
      };
      // Four cases: a plain body, an HTML body with an accented sender and a nameless recipient, a
      // long body whose index ends before "beyond", and a message with headers only whose
      // recipient list is not valid JSON.
      const std::vector<Old> rows = {
          {"Tapir sighting", "Olivia Hart", "olivia@x.com", R"([{"email":"bob@x.com","name":"Bob"}])", "a heron flew", "", "a heron flew",
           "Bob bob@x.com"},
          {"Quarterly", "Émile", "emile@x.com", R"([{"email":"me@x.com","name":""},{"email":"ann@x.com","name":"Ann"}])", "",
           "<p>an <b>ibis</b></p>", "an ibis", " me@x.com Ann ann@x.com"},
          {"Long one", "Ann", "ann@x.com", "[]", "cut here beyond", "", "cut here", ""},
          {"Headers only", "Olive", "olive@x.com", "not json", nullptr, nullptr, "", ""},
      };
      std::int64_t id = 0;
      for (const auto& row : rows) {
        ++id;
        c.run("INSERT INTO message (id, accountId, folderId, uid, messageId, threadKey, subject, fromName, fromEmail, toJSON, date) "
              "VALUES (?, 'a', 1, ?, ?, ?, ?, ?, ?, ?, ?)",
              id, id, "m" + std::to_string(id), "t" + std::to_string(id), std::string(row.subject), std::string(row.fromName),
              std::string(row.fromEmail), std::string(row.toJSON), 1000.0 * id);
        // The last row has null pointers here, and building a std::string from one is undefined.
        // Skipping the insert also leaves that message without any body row.
        if (row.text) c.run("INSERT INTO body (messageId, text, html) VALUES (?, ?, ?)", id, std::string(row.text), std::string(row.html));
        // The search table gets the indexed text, not the stored one. For message 3 the body holds
        // "cut here beyond" but only "cut here" can be found.
        c.run("INSERT INTO message_fts (rowid, subject, sender, recipients, body) VALUES (?, ?, ?, ?, ?)", id, std::string(row.subject),
              std::string(row.fromName) + " " + row.fromEmail, std::string(row.recipients), std::string(row.indexed));
      }
    });
    before = db->read(search);
  }
  // Known answers for three of the searches, so that the comparison after the upgrade is not one
  // of empty lists.
  EXPECT_EQ(before[0], (std::vector<std::int64_t>{1}));
  EXPECT_EQ(before[2], (std::vector<std::int64_t>{1, 3, 4}));  // Olivia, "one", Olive
  EXPECT_EQ(before[8], (std::vector<std::int64_t>{}));        // past the cut

  auto ran = mailDatabaseMigrator().migrate(*sql::Database::openFile(path));
  EXPECT_EQ(ran, (std::vector<std::string>{"v19-text-index-over-rows", "v20-draft-upload-id",
                                           "v21-outbox-handed-over", "v22-folder-backfill-cursor",
                                           "v23-op-in-flight", "v24-folder-delimiter",
                                           "v25-op-move-copy"}));
  Store store(path);
  // The new index is built from the rows, so it has to arrive at the same words by itself: "ibis"
  // out of the HTML, "bob" out of the recipient JSON, and still nothing for "beyond".
  EXPECT_EQ(store.writer().read(search), before);
  auto tables = store.writer().read([](Connection& c) {
    return c.all<std::string>("SELECT name FROM sqlite_master WHERE name LIKE 'message_fts%' ORDER BY name",
                              [](const Row& r) { return r.text(0); });
  });
  // FTS5 keeps its own copy of the text in a table ending in _content. Its absence from this list
  // shows that the copy is gone.
  EXPECT_EQ(tables, (std::vector<std::string>{"message_fts", "message_fts_config", "message_fts_data", "message_fts_docsize",
                                              "message_fts_idx"}));
  // FTS5 takes commands as inserts into a column named like the table. This one stores no row, and
  // the statement fails if the index is found to be inconsistent.
  auto check = [&] {
    store.writer().write([](Connection& c) { c.run("INSERT INTO message_fts (message_fts) VALUES ('integrity-check')"); });
  };
  check();

  // Stored bodies replaced and messages deleted afterwards keep it right.
  store.saveBody(2, "plain kestrel", "");
  // Message 1 takes "tapir" and "heron" along. Message 2 stays, but its new body has replaced
  // "ibis" with "kestrel".
  store.deleteMessages({1});
  check();
  // Message 3 is untouched, so "cut" still finds it and "beyond" still does not. The prefix "o"
  // gave 1, 3 and 4 before and loses only the deleted message 1.
  const std::vector<std::pair<std::string, std::vector<std::int64_t>>> after = {
      {"tapir", {}}, {"heron", {}}, {"ibis", {}}, {"kestrel", {2}}, {"beyond", {}}, {"cut", {3}}, {"\"o\" *", {3, 4}}};
  for (const auto& [match, rows] : after) {
    // Each match is searched alone, so the result has exactly one entry and front() is always
    // there.
    auto found = store.writer().read([&](Connection& c) { return matchingRows(c, {match}); });
    EXPECT_EQ(found.front(), rows) << match;
  }
}

TEST(StoreTest, AutomatedColumnIsBackFilledForOlderMessages) {
  testing::TempDir dir;
  auto path = dir / "mail.sqlite";
  {
    auto db = sql::Database::openFile(path);
    // Stops at a step before the automated column exists. The rows below are written without it,
    // and the later steps have to work the value out.
    mailDatabaseMigrator().migrate(*db, "v5-sender-index");
    db->write([](Connection& c) {
      const char* insert =
          "INSERT INTO message (accountId, folderId, uid, messageId, threadKey, fromEmail, listUnsubscribe, date) "
          "VALUES ('a', 1, ?, ?, 't', ?, ?, 0)";
      c.run(insert, 1, "m1", "jane@acme.com", "");
      c.run(insert, 2, "m2", "noreply@acme.com", "");
      c.run(insert, 3, "m3", "friend@gmail.com", "<https://x.example/u>");
      c.run(insert, 4, "m4", "info@gmail.com", "");
    });
  }
  // No separate call to the migrator here: opening the store runs the remaining steps, the
  // back-fill among them.
  Store store(path);
  auto flags = store.writer().read([](Connection& c) {
    return c.all<std::int64_t>("SELECT automated FROM message ORDER BY uid", [](const Row& r) { return r.int64(0); });
  });
  // In uid order: jane is a person, noreply is automated by its address, and friend is automated
  // only because of the List-Unsubscribe header. The info address at gmail.com still counts as a
  // person.
  EXPECT_EQ(flags, (std::vector<std::int64_t>{0, 1, 1, 0}));
}

TEST(StoreTest, DeletingAMessageRemovesItsTextBodyAndChanges) {
  Store store(std::nullopt);
  store.writer().write([](Connection& c) {
    c.run("INSERT INTO message (id, accountId, folderId, uid, messageId, threadKey, date) VALUES (7, 'a', 1, 1, 'm', 't', 0)");
    c.run("INSERT INTO body (messageId, text) VALUES (7, 'hello')");
    // Only the id is passed, so the words come from the rows. The message and its body must be
    // written before this call.
    TextIndex::addFromView(c, 7);
    c.run("INSERT INTO op (accountId, kind, messageRowId, seen) VALUES ('a', 'flags', 7, 1)");
    // Removes only the message row. The body, the search text and the queued change must follow
    // without statements of their own.
    c.run("DELETE FROM message WHERE id = 7");
  });
  auto remaining = store.writer().read([](Connection& c) {
    // The three counts are added up, and as none can be negative the sum is 0 only if each of them
    // is.
    return *c.int64("SELECT (SELECT count(*) FROM message_fts WHERE message_fts MATCH 'hello') + (SELECT count(*) FROM body) + "
                    "(SELECT count(*) FROM op)");
  });
  EXPECT_EQ(remaining, 0);
  // An index over the rows needs the old words to take an entry out, so a delete done in the wrong
  // order could leave it damaged even when the search above finds nothing.
  store.writer().write([](Connection& c) { c.run("INSERT INTO message_fts (message_fts) VALUES ('integrity-check')"); });
}

TEST(StoreTest, InMemoryStoresAreEmptyAndSeparate) {
  Store a(std::nullopt);
  Store b(std::nullopt);
  // A row written to one store must not show in the other, as it would if both opened the same
  // shared database in memory.
  a.writer().write([](Connection& c) { c.run("INSERT INTO pin (accountId, threadKey, pinnedAt) VALUES ('a', 't', 1)"); });
  EXPECT_EQ(b.writer().read([](Connection& c) { return *c.int64("SELECT count(*) FROM pin"); }), 0);
}

TEST(StoreTest, ReadOnlyStore) {
  testing::TempDir dir;
  // A read-only store needs an existing file. The check after this makes sure that the failed
  // opening left no empty database behind.
  EXPECT_ANY_THROW(Store(Store::ReadOnly{}, dir / "missing.sqlite"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.sqlite"));

  { Store create(dir / "mail.sqlite"); }
  Store readOnly(Store::ReadOnly{}, dir / "mail.sqlite");
  // The write reaches SQLite and is refused there, which comes back as the typed error. The read
  // below goes through the same writer() and still works.
  EXPECT_THROW(readOnly.writer().write([](Connection& c) { c.run("INSERT INTO pin VALUES ('a', 't', 1)"); }), sql::DatabaseError);
  EXPECT_EQ(readOnly.writer().read([](Connection& c) { return *c.int64("SELECT count(*) FROM pin"); }), 0);
}

TEST(StoreTest, GarbageFileThrowsATypedError) {
  testing::TempDir dir;
  // The stream is a temporary, so the text is flushed and the file closed before a store opens it.
  // The file must not be empty, because SQLite takes an empty file for a new database.
  std::ofstream(dir / "mail.sqlite") << "this is not a database at all, just some text that goes on" << std::string(5000, '!');
  // Both ways of opening have to report the bad file with the same error type, so that a caller
  // needs only one handler.
  EXPECT_THROW(Store(dir / "mail.sqlite"), sql::DatabaseError);
  EXPECT_THROW(Store(Store::ReadOnly{}, dir / "mail.sqlite"), sql::DatabaseError);
}

}  // namespace
}  // namespace quillmere
