#include "engine/PushChanges.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/AccountSession.h"
#include "net/imap/ImapError.h"
#include "tests/support/Dovecot.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/SessionStandIn.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::Dovecot;
using testing::SessionStandIn;
using testing::TestCA;

std::vector<std::string> messages(int count, int first = 1) {
  std::vector<std::string> result;
  for (int n = first; n < first + count; ++n) result.push_back(Dovecot::sampleMessage(n));
  return result;
}

Dovecot::Options withUsers(std::vector<std::string> removed = {}) {
  Dovecot::Options options;
  options.users.clear();
  for (const char* name : {"flags", "collapse", "twoflags", "moves", "refused", "deletes", "gone", "order", "undo0",
                           "undo1", "undo3", "slowarchive", "slowtrash", "slowread", "flightarchive", "flighttrash",
                           "flightfolder", "flightsecond", "flightunsent", "flightkept", "cancelled", "bareundo",
                           "baresecond", "barekept", "twiceundo", "twicesecond", "twicekept", "copyundo", "copysecond",
                           "copykept", "markedundo", "markedkept", "copytwice", "copybare", "bareold",
                           "twiceold", "markedold", "markedoldkept"}) {
    options.users.push_back({name, std::string(name) + "-password"});
  }
  options.removedCapabilities = std::move(removed);
  return options;
}

class PushChangesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCA::shared().trust();
    server_ = new Dovecot(withUsers());
    bare_ = new Dovecot(withUsers({"MOVE", "UIDPLUS"}));
    copying_ = new Dovecot(withUsers({"MOVE"}));
  }
  static void TearDownTestSuite() {
    delete server_;
    delete bare_;
    delete copying_;
  }
  static Dovecot* server_;
  static Dovecot* bare_;     // neither MOVE nor UIDPLUS
  static Dovecot* copying_;  // no MOVE: COPY, \Deleted and UID EXPUNGE

 public:
  static const Dovecot& server() { return *server_; }
};
Dovecot* PushChangesTest::server_ = nullptr;
Dovecot* PushChangesTest::bare_ = nullptr;
Dovecot* PushChangesTest::copying_ = nullptr;

std::vector<std::int64_t> rowsOf(const std::map<std::uint32_t, std::int64_t>& byUID) {
  std::vector<std::int64_t> rows;
  for (const auto& [uid, row] : byUID) rows.push_back(row);
  return rows;
}

TEST_F(PushChangesTest, FlagChangesGoInChunksOfFiftyAfterOneSelect) {
  server_->seed("flags", "INBOX", messages(120));
  SessionStandIn session(*server_, "flags");
  auto rows = session.ingest("INBOX");
  session.store->setSeen(true, rowsOf(rows));
  auto context = session.context();

  pushPendingChanges(context, session.client());

  EXPECT_EQ(session.tap().count("UID STORE"), 3);
  EXPECT_EQ(session.tap().count("SELECT"), 1);
  std::vector<std::string> stores;
  for (const auto& line : session.tap().lines()) {
    if (line.find("UID STORE") != std::string::npos) stores.push_back(line.substr(line.find("UID STORE")));
  }
  ASSERT_EQ(stores.size(), 3u);
  EXPECT_EQ(stores[0], "UID STORE 1:50 +FLAGS.SILENT (\\Seen)");
  EXPECT_EQ(stores[2], "UID STORE 101:120 +FLAGS.SILENT (\\Seen)");
  for (const auto& [uid, flags] : session.serverFlags("INBOX")) EXPECT_TRUE(flags.count("\\Seen")) << uid;
  EXPECT_TRUE(session.store->pendingOps(session.account.id).empty());

  // Already selected: the next push sends no SELECT.
  session.tap().clear();
  session.store->setFlagged(true, {rows.at(7)});
  pushPendingChanges(context, session.client());
  EXPECT_EQ(session.tap().count("SELECT"), 0);
  EXPECT_EQ(session.tap().count("UID STORE"), 1);
}

TEST_F(PushChangesTest, NewestChangeOfAFlagWinsAndClearingAnsweredIsNotSent) {
  server_->seed("collapse", "INBOX", messages(2), "S");
  SessionStandIn session(*server_, "collapse");
  auto rows = session.ingest("INBOX");
  session.store->setSeen(false, {rows.at(1)});
  session.store->setSeen(true, {rows.at(1)});
  session.store->setSeen(false, {rows.at(1)});
  session.store->writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId, answered) VALUES (?, 'flags', ?, 0)", session.account.id,
          rows.at(2));
  });
  auto context = session.context();

  pushPendingChanges(context, session.client());

  EXPECT_EQ(session.tap().count("UID STORE"), 1);
  auto flags = session.serverFlags("INBOX");
  EXPECT_FALSE(flags[1].count("\\Seen"));
  EXPECT_TRUE(flags[2].count("\\Seen"));
  EXPECT_TRUE(session.store->pendingOps(session.account.id).empty());
}

TEST_F(PushChangesTest, AnOperationLeavesTheQueueOnlyWhenAllItsGroupsAreStored) {
  server_->seed("twoflags", "INBOX", messages(1));
  SessionStandIn session(*server_, "twoflags");
  auto rows = session.ingest("INBOX");
  session.store->writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId, seen, flagged) VALUES (?, 'flags', ?, 1, 1)",
          session.account.id, rows.at(1));
  });
  auto context = session.context();

  pushPendingChanges(context, session.client());
  EXPECT_EQ(session.tap().count("UID STORE"), 2);
  auto flags = session.serverFlags("INBOX");
  EXPECT_TRUE(flags[1].count("\\Seen"));
  EXPECT_TRUE(flags[1].count("\\Flagged"));
  EXPECT_TRUE(session.store->pendingOps(session.account.id).empty());
}

TEST_F(PushChangesTest, MovesGoPerSourceAndTargetAndRowsTakeTheNewUIDs) {
  for (auto* server : {server_, bare_}) {
    SCOPED_TRACE(server == bare_ ? "without MOVE" : "with MOVE");
    server->seed("moves", "INBOX", messages(4));
    server->seed("moves", "INBOX", {Dovecot::sampleMessage(99)}, "T");  // another client's \Deleted
    SessionStandIn session(*server, "moves");
    auto rows = session.ingest("INBOX");
    auto archive = session.folderID("Archive");
    session.store->move(std::vector<std::int64_t>{rows.at(1), rows.at(2), rows.at(3)}, archive);
    auto context = session.context();

    if (server == bare_) {
      // Without UIDPLUS the copy-and-expunge fallback cannot remove only
      // these messages: the move is refused and counted, nothing expunged.
      pushPendingChanges(context, session.client());
      EXPECT_EQ(session.tap().count("EXPUNGE"), 0);
      EXPECT_EQ(session.store->pendingOps(session.account.id).size(), 3u);
      EXPECT_EQ(session.serverFlags("INBOX").size(), 5u);
      continue;
    }
    pushPendingChanges(context, session.client());

    EXPECT_EQ(session.tap().count("UID MOVE"), 1);
    EXPECT_TRUE(session.fullSyncWanted);
    EXPECT_TRUE(session.store->pendingOps(session.account.id).empty());
    auto inbox = session.serverFlags("INBOX");
    EXPECT_EQ(inbox.size(), 2u);  // message 4 and the other client's \Deleted one
    EXPECT_EQ(session.serverFlags("Archive").size(), 3u);
    auto moved = session.store->locations({rows.at(1), rows.at(2), rows.at(3)});
    ASSERT_EQ(moved.size(), 3u);
    for (const auto& [row, location] : moved) {
      EXPECT_EQ(location.folderPath, "Archive");
      EXPECT_TRUE(session.serverFlags("Archive").count(location.uid));
    }
    EXPECT_EQ(session.selectedPath, "INBOX");
  }
}

// The UIDs of the folder's rows that the server holds the message of (no
// move pending), ascending.
std::vector<std::uint32_t> storedUIDs(Store& store, std::int64_t folderID) {
  return store.writer().read([&](sql::Connection& c) {
    std::vector<std::uint32_t> uids;
    c.each("SELECT uid FROM message WHERE folderId = ? AND pendingFolderId IS NULL ORDER BY uid",
           [&](const sql::Row& row) { uids.push_back(static_cast<std::uint32_t>(row.int64(0))); }, folderID);
    return uids;
  });
}

std::vector<std::uint32_t> keysOf(const std::map<std::uint32_t, std::set<std::string>>& flags) {
  std::vector<std::uint32_t> uids;
  for (const auto& [uid, set] : flags) uids.push_back(uid);
  return uids;
}

// Archive the newest six of twelve, Undo, and the program killed while the
// move back runs: right after the server's MOVE, or after the store
// confirmed one or three of the six (the list's order, newest first, gives
// the first confirmed the highest new UID). After a restart (a push, then
// the header sync) every message is in the inbox exactly once, locally as
// on the server.
TEST_F(PushChangesTest, AKillWhileAnUndoneArchiveMovesBackLosesNothing) {
  struct Case {
    const char* user;
    size_t killAfterConfirmed;
  };
  for (const Case c : {Case{"undo0", 0}, Case{"undo1", 1}, Case{"undo3", 3}}) {
    SCOPED_TRACE(c.user);
    server_->seed(c.user, "INBOX", messages(12));
    testing::TempDir dir;
    const auto storePath = dir / "mail.sqlite";

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        SessionStandIn session(*server_, c.user, storePath);
        auto rows = session.ingest("INBOX");
        std::vector<std::int64_t> newestFirst;
        for (std::uint32_t uid = 12; uid > 6; --uid) newestFirst.push_back(rows.at(uid));
        auto context = session.context();
        auto undo = session.store->move(newestFirst, FolderRole::archive);
        pushPendingChanges(context, session.client());
        for (const auto& entry : undo) session.store->move(entry.rowID, entry.previousFolderID);
        context.afterMoveStep = [&](size_t confirmed) {
          if (confirmed == c.killAfterConfirmed) ::raise(SIGKILL);
        };
        pushPendingChanges(context, session.client());
      } catch (...) {
      }
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the push ended before the kill";

    SessionStandIn restarted(*server_, c.user, storePath);
    auto context = restarted.context();
    pushPendingChanges(context, restarted.client());
    Account account = restarted.account;
    account.imapHost = Dovecot::kHost;
    account.imapPort = server_->imapsPort();
    auto session = std::make_shared<AccountSession>(account, std::string(c.user) + "-password", restarted.store,
                                                    [](const SyncStatus&) {});
    auto& client = session->onLoop().connect();
    for (const auto& folder : restarted.store->folders(account.id)) {
      if (folder.path == "INBOX" || folder.path == "Archive") session->onLoop().syncFolder(folder, client);
    }

    auto inbox = keysOf(restarted.serverFlags("INBOX"));
    EXPECT_EQ(inbox.size(), 12u);
    EXPECT_TRUE(restarted.serverFlags("Archive").empty());
    EXPECT_EQ(storedUIDs(*restarted.store, restarted.folderID("INBOX")), inbox);
    EXPECT_TRUE(storedUIDs(*restarted.store, restarted.folderID("Archive")).empty());
    EXPECT_TRUE(restarted.store->pendingOps(account.id).empty());
  }
}

// A slow server: the Undo lands while the change is on its way (sent, its
// answer held back). Once the answer arrives and the next push has run,
// the message is where the user last put it, locally and on the server.
TEST_F(PushChangesTest, AnUndoWinsOverAChangeOnItsWay) {
  struct Case {
    const char* user;
    const char* heldVerb;
    std::function<std::function<void()>(Store&, std::int64_t row)> act;  // returns its Undo
  };
  auto moveTo = [](FolderRole role) {
    return [role](Store& store, std::int64_t row) -> std::function<void()> {
      auto record = store.move(std::vector<std::int64_t>{row}, role);
      return [&store, record] { store.moveBack(record); };
    };
  };
  const std::vector<Case> cases = {
      {"slowarchive", "UID MOVE", moveTo(FolderRole::archive)},
      {"slowtrash", "UID MOVE", moveTo(FolderRole::trash)},
      {"slowread", "UID STORE",
       [](Store& store, std::int64_t row) -> std::function<void()> {
         store.setSeen(true, {row});
         return [&store, row] { store.setSeen(false, {row}); };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    server_->seed(c.user, "INBOX", messages(3));
    SessionStandIn session(*server_, c.user);
    auto rows = session.ingest("INBOX");
    auto undo = c.act(*session.store, rows.at(2));
    auto context = session.context();

    session.tap().holdReplies(c.heldVerb, std::chrono::milliseconds(1500));
    std::thread push([&] { pushPendingChanges(context, session.client()); });
    for (int waited = 0; session.tap().heldCommands() == 0 && waited < 1000; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(session.tap().heldCommands(), 1);
    undo();
    push.join();
    session.tap().holdReplies("", std::chrono::milliseconds(0));
    pushPendingChanges(context, session.client());

    auto inbox = session.serverFlags("INBOX");
    EXPECT_EQ(inbox.size(), 3u);
    for (const auto& [uid, flags] : inbox) EXPECT_FALSE(flags.count("\\Seen")) << uid;
    EXPECT_EQ(storedUIDs(*session.store, session.folderID("INBOX")), keysOf(inbox));
    for (const auto& [row, location] : session.store->locations(rowsOf(rows))) EXPECT_EQ(location.folderPath, "INBOX");
    EXPECT_TRUE(session.store->pendingOps(session.account.id).empty());
    auto unread = session.store->writer().read(
        [](sql::Connection& db) { return db.int64("SELECT COUNT(*) FROM message WHERE seen = 0"); });
    EXPECT_EQ(unread, 3);
  }
}

// A header sync of the folders, as the session's pass does it: the rows
// carry the messages' own Message-IDs and subjects.
void syncHeaders(SessionStandIn& stand, const std::string& user, const std::vector<std::string>& paths,
                 const Dovecot& server = PushChangesTest::server()) {
  Account account = stand.account;
  account.imapHost = Dovecot::kHost;
  account.imapPort = server.imapsPort();
  auto session = std::make_shared<AccountSession>(account, user + "-password", stand.store, [](const SyncStatus&) {});
  auto& client = session->onLoop().connect();
  for (const auto& folder : stand.store->folders(account.id)) {
    if (std::find(paths.begin(), paths.end(), folder.path) != paths.end()) session->onLoop().syncFolder(folder, client);
  }
}

// Message 2 as the cases need it: with a Message-ID of its own, without
// one, or twice with the same Message-ID (a copy through a list and one sent
// directly), both in one conversation.
enum class Mail { own, noMessageID, twice };

std::vector<std::string> inboxWith(Mail mail) {
  switch (mail) {
    case Mail::own: return messages(3);
    case Mail::noMessageID:
      return {Dovecot::sampleMessage(1), Dovecot::sampleMessageWithoutID(2), Dovecot::sampleMessage(3)};
    case Mail::twice:
      return {Dovecot::sampleMessage(1), Dovecot::sampleMessage(2), Dovecot::sampleMessageThroughList(2),
              Dovecot::sampleMessage(3)};
  }
  return {};
}

// The program killed while a move is on its way: the server has carried it
// out (its answer held back by the proxy) and the user has already made an
// Undo or a second move; or the move was marked as on its way and killed
// before it went out. Without MOVE the server gets COPY, STORE \Deleted and
// UID EXPUNGE: killed with the COPY's answer held (copied, the source
// unmarked) or the STORE's (marked, not expunged). After a restart (a push
// that settles the move, one that carries out what followed, then the
// header sync) the message is where the user last put it, once, locally
// and on the server; a message twice is there twice.
TEST_F(PushChangesTest, AKillWhileAMoveIsOnItsWayKeepsTheUsersLastChoice) {
  struct Case {
    const char* user;
    FolderRole first;                // other: the user folder "Projects"
    std::optional<FolderRole> then;  // inbox: Undo; none: nothing more
    std::chrono::milliseconds hold;
    bool killBeforeSent = false;
    const char* wanted;
    Mail mail = Mail::own;
    const char* heldVerb = "UID MOVE";  // on the server without MOVE: "UID COPY" or "UID STORE"
    bool storeFromBefore = false;       // the target's UIDNEXT not recorded, as by an earlier version
  };
  using std::chrono::milliseconds;
  const std::vector<Case> cases = {
      {"flightarchive", FolderRole::archive, FolderRole::inbox, milliseconds(1000), false, "INBOX"},
      {"flighttrash", FolderRole::trash, FolderRole::inbox, milliseconds(4000), false, "INBOX"},
      {"flightfolder", FolderRole::other, FolderRole::inbox, milliseconds(10000), false, "INBOX"},
      {"flightsecond", FolderRole::archive, FolderRole::trash, milliseconds(4000), false, "Trash"},
      {"flightunsent", FolderRole::archive, FolderRole::inbox, milliseconds(0), true, "INBOX"},
      {"flightkept", FolderRole::archive, std::nullopt, milliseconds(4000), false, "Archive"},
      {"bareundo", FolderRole::trash, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::noMessageID},
      {"baresecond", FolderRole::archive, FolderRole::other, milliseconds(4000), false, "Projects", Mail::noMessageID},
      {"barekept", FolderRole::other, std::nullopt, milliseconds(4000), false, "Projects", Mail::noMessageID},
      {"twiceundo", FolderRole::archive, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::twice},
      {"twicesecond", FolderRole::archive, FolderRole::trash, milliseconds(4000), false, "Trash", Mail::twice},
      {"twicekept", FolderRole::archive, std::nullopt, milliseconds(4000), false, "Archive", Mail::twice},
      {"copyundo", FolderRole::archive, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::own, "UID COPY"},
      {"copysecond", FolderRole::archive, FolderRole::trash, milliseconds(4000), false, "Trash", Mail::own,
       "UID COPY"},
      {"copykept", FolderRole::archive, std::nullopt, milliseconds(4000), false, "Archive", Mail::own, "UID COPY"},
      {"markedundo", FolderRole::archive, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::own,
       "UID STORE"},
      {"markedkept", FolderRole::trash, std::nullopt, milliseconds(4000), false, "Trash", Mail::own, "UID STORE"},
      {"copytwice", FolderRole::archive, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::twice,
       "UID COPY"},
      {"copybare", FolderRole::archive, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::noMessageID,
       "UID STORE"},
      {"bareold", FolderRole::archive, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::noMessageID,
       "UID MOVE", true},
      {"twiceold", FolderRole::trash, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::twice, "UID MOVE",
       true},
      {"markedold", FolderRole::archive, FolderRole::inbox, milliseconds(4000), false, "INBOX", Mail::own,
       "UID STORE", true},
      {"markedoldkept", FolderRole::archive, std::nullopt, milliseconds(4000), false, "Archive", Mail::noMessageID,
       "UID STORE", true},
  };
  const std::vector<std::string> paths = {"INBOX", "Archive", "Trash", "Projects"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    Dovecot& server = std::string_view(c.heldVerb) == "UID MOVE" ? *server_ : *copying_;
    const size_t copies = c.mail == Mail::twice ? 2 : 1;
    server.seed(c.user, "INBOX", inboxWith(c.mail));
    server.seed(c.user, "Projects", {Dovecot::sampleMessage(50)});
    testing::TempDir dir;
    const auto storePath = dir / "mail.sqlite";

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        SessionStandIn session(server, c.user, storePath);
        syncHeaders(session, c.user, {"INBOX"}, server);
        Store& store = *session.store;
        auto row = store.writer().read([](sql::Connection& db) {
          return db.all<std::int64_t>("SELECT id FROM message WHERE subject = 'Message 2'",
                                      [](const sql::Row& r) { return r.int64(0); });
        });
        if (row.size() != copies) ::_exit(5);
        const std::string target = c.first == FolderRole::other    ? "Projects"
                                   : c.first == FolderRole::trash ? "Trash"
                                                                  : "Archive";
        auto moved = c.first == FolderRole::other ? store.move(row, session.folderID("Projects"))
                                                  : store.move(row, c.first);
        auto then = [&] {
          if (!c.then) return;
          if (*c.then == FolderRole::inbox) {
            store.moveBack(moved);
          } else if (*c.then == FolderRole::other) {
            store.move(row, session.folderID("Projects"));
          } else {
            store.move(row, *c.then);
          }
        };
        auto context = session.context();
        if (c.killBeforeSent) {
          context.beforeMoveSent = [&] {
            then();
            ::raise(SIGKILL);
          };
          pushPendingChanges(context, session.client());
          ::_exit(3);
        }
        session.tap().holdReplies(c.heldVerb, c.hold);
        std::thread push([&] { pushPendingChanges(context, session.client()); });
        push.detach();
        // The server has copied or moved it; its answer is held back.
        auto copied = [&] {
          auto reader = session.observer();
          reader->select(target);
          return reader->searchHeader("Subject", "Message 2").size() == copies;
        };
        for (int waited = 0; session.tap().heldCommands() < 1 && waited < 500; ++waited) {
          std::this_thread::sleep_for(milliseconds(10));
        }
        for (int waited = 0; !copied() && waited < 100; ++waited) std::this_thread::sleep_for(milliseconds(10));
        if (!copied() || session.tap().heldCommands() != 1) ::_exit(4);
        std::this_thread::sleep_for(milliseconds(100));  // the held command carried out on the server
        then();
        ::raise(SIGKILL);
      } catch (...) {
      }
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill: " << WEXITSTATUS(status);

    if (c.storeFromBefore) {
      Store before(storePath);
      before.writer().write([](sql::Connection& db) { db.run("UPDATE op SET targetUidNext = NULL"); });
    }
    SessionStandIn restarted(server, c.user, storePath);
    auto context = restarted.context();
    pushPendingChanges(context, restarted.client());
    pushPendingChanges(context, restarted.client());
    syncHeaders(restarted, c.user, paths, server);
    pushPendingChanges(context, restarted.client());

    for (const auto& path : paths) {
      auto reader = restarted.observer();
      reader->select(path);
      auto found = reader->searchHeader("Subject", "Message 2");
      EXPECT_EQ(found.size(), path == c.wanted ? copies : 0u) << "on the server in " << path;
    }
    EXPECT_TRUE(restarted.serverFlags("INBOX").size() == (c.wanted == std::string("INBOX") ? 2 + copies : 2u))
        << "nothing left \\Deleted in the inbox";
    auto shown = restarted.store->writer().read([](sql::Connection& db) {
      return db.all<std::string>(
          "SELECT f.path FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId) "
          "WHERE m.subject = 'Message 2'",
          [](const sql::Row& r) { return r.text(0); });
    });
    EXPECT_EQ(shown, std::vector<std::string>(copies, c.wanted));
    EXPECT_TRUE(restarted.store->pendingOps(restarted.account.id).empty());
  }
}

// The Undo lands after the push read its batch, while the flag change
// before the move waits for its answer: the move is never sent.
TEST_F(PushChangesTest, AMoveUndoneBeforeItGoesOutIsNeverSent) {
  server_->seed("cancelled", "INBOX", messages(3));
  SessionStandIn session(*server_, "cancelled");
  auto rows = session.ingest("INBOX");
  session.store->setSeen(true, {rows.at(1)});
  auto undo = session.store->move(std::vector<std::int64_t>{rows.at(2)}, FolderRole::archive);
  auto context = session.context();

  session.tap().holdReplies("UID STORE", std::chrono::milliseconds(1000));
  std::thread push([&] { pushPendingChanges(context, session.client()); });
  for (int waited = 0; session.tap().heldCommands() == 0 && waited < 1000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  session.store->moveBack(undo);
  push.join();

  EXPECT_EQ(session.tap().count("UID MOVE"), 0);
  EXPECT_EQ(keysOf(session.serverFlags("INBOX")), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(storedUIDs(*session.store, session.folderID("INBOX")), (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_TRUE(session.store->pendingOps(session.account.id).empty());
}

// A move the server answers without saying where anything went (no
// COPYUID), while one of the two messages is still in the source (nothing
// moved it): that one keeps its row and its queued move, with an attempt
// counted. The one gone takes the UID that arrived in the target from the
// UIDNEXT read before the move when exactly one did, else the one its
// Message-ID finds when exactly one does; otherwise its row waits, with the
// move the user made, for the header sync.
TEST(PushChangesScripted, AMoveAnsweredWithoutUIDsTakesOnlyUIDsThatFit) {
  struct Case {
    const char* name;
    const char* arrived;      // UID SEARCH UID 30:*
    const char* byMessageID;  // UID SEARCH ... HEADER Message-ID
    std::optional<std::uint32_t> placed;
  };
  const std::vector<Case> cases = {
      {"one arrived", "* SEARCH 30\r\n", "* SEARCH 30\r\n", 30},
      {"two arrived, its Message-ID finds one", "* SEARCH 30 31\r\n", "* SEARCH 31\r\n", 31},
      {"two arrived, its Message-ID finds both", "* SEARCH 30 31\r\n", "* SEARCH 30 31\r\n", std::nullopt},
      {"none found", "* SEARCH\r\n", "* SEARCH\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScriptedImapServer server("* OK [CAPABILITY IMAP4rev1 MOVE UIDPLUS] ready\r\n", [&](const std::string& line) {
      std::string command = line.substr(line.find(' ') + 1);
      auto starts = [&](const char* word) { return command.rfind(word, 0) == 0; };
      if (starts("SELECT")) return std::string("* 2 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n$TAG OK [READ-WRITE] done\r\n");
      if (starts("EXAMINE")) {
        return std::string("* 0 EXISTS\r\n* OK [UIDVALIDITY 9] ok\r\n* OK [UIDNEXT 30] ok\r\n$TAG OK [READ-ONLY] done\r\n");
      }
      if (starts("UID MOVE")) return std::string("$TAG OK No messages found\r\n");
      if (starts("UID FETCH")) return std::string("* 1 FETCH (UID 5 FLAGS (\\Seen))\r\n$TAG OK done\r\n");
      if (starts("UID SEARCH UID 30:* HEADER")) return std::string(c.byMessageID) + "$TAG OK done\r\n";
      if (starts("UID SEARCH UID 30:*")) return std::string(c.arrived) + "$TAG OK done\r\n";
      return std::string("$TAG OK [CAPABILITY IMAP4rev1 MOVE UIDPLUS] done\r\n");
    });
    imap::ImapClient client(server.settings());
    client.connect();
    client.login("bob", "bob-password");

    Store store(std::nullopt);
    store.saveAccount(testing::makeAccount("acct", "bob@example.test"));
    auto folders = store.saveFolders("acct", {{"INBOX", FolderRole::inbox}, {"Archive", FolderRole::archive}});
    auto still = testing::addMessage(store, "acct", folders[0].id, testing::makeHeader(5, "<five@example.test>"));
    auto gone = testing::addMessage(store, "acct", folders[0].id, testing::makeHeader(6, "<six@example.test>"));
    store.move(std::vector<std::int64_t>{still, gone}, folders[1].id);
    OutgoingContext context;
    context.account = testing::makeAccount("acct", "bob@example.test");
    context.store = &store;
    context.select = [](const std::string& path, imap::ImapClient& on) { on.select(path); };
    context.ensureFolder = [](const FolderRecord&, imap::ImapClient&) {};
    context.serverHasPath = [](const std::string&) { return true; };
    context.setSelectedPath = [](std::optional<std::string>) {};
    context.requestFullSync = [] {};

    pushPendingChanges(context, client);

    auto locations = store.locations({still, gone});
    ASSERT_EQ(locations.count(still), 1u);
    EXPECT_EQ(locations.at(still).folderPath, "INBOX");
    EXPECT_EQ(locations.at(still).uid, 5u);
    ASSERT_EQ(locations.count(gone), 1u);
    auto queued = store.pendingOps("acct");
    ASSERT_EQ(queued.size(), c.placed ? 1u : 2u);
    EXPECT_EQ(queued[0].messageRowID, still);
    EXPECT_FALSE(queued[0].inFlight);
    EXPECT_EQ(store.writer().read([](sql::Connection& db) { return db.int64("SELECT attempts FROM op ORDER BY id"); }),
              1);
    if (c.placed) {
      EXPECT_EQ(locations.at(gone).folderPath, "Archive");
      EXPECT_EQ(locations.at(gone).uid, *c.placed);
    } else {
      EXPECT_EQ(locations.at(gone).folderPath, "INBOX");
      EXPECT_EQ(queued[1].messageRowID, gone);
      EXPECT_TRUE(queued[1].awaitingCopy);
    }
  }
}

TEST_F(PushChangesTest, FlagsGoBeforeMovesAndALostConnectionKeepsTheQueue) {
  server_->seed("order", "INBOX", messages(2));
  server_->seed("order", "Archive", messages(1, 10));
  SessionStandIn session(*server_, "order");
  auto inbox = session.ingest("INBOX");
  auto archived = session.ingest("Archive");
  session.store->setFlagged(true, {inbox.at(1), archived.at(1)});
  session.store->move(std::vector<std::int64_t>{inbox.at(1)}, session.folderID("Trash"));
  auto context = session.context();

  pushPendingChanges(context, session.client());

  std::vector<std::string> verbs;
  for (const auto& line : session.tap().lines()) {
    auto space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string rest = line.substr(space + 1);
    for (const char* verb : {"SELECT", "UID STORE", "UID MOVE"}) {
      if (rest.rfind(verb, 0) == 0) verbs.push_back(std::string(verb) == "SELECT" ? rest : verb);
    }
  }
  // The target's UIDNEXT is read (EXAMINE) before the move, so the source
  // is selected again.
  EXPECT_EQ(verbs, (std::vector<std::string>{"SELECT \"Archive\"", "UID STORE", "SELECT \"INBOX\"", "UID STORE",
                                             "SELECT \"INBOX\"", "UID MOVE", "SELECT \"INBOX\""}));
  EXPECT_TRUE(session.serverFlags("Trash").begin()->second.count("\\Flagged"));

  // The connection drops: the push throws and the operation stays queued,
  // with no attempt counted.
  session.store->setSeen(true, {inbox.at(2)});
  session.client().disconnect();
  EXPECT_THROW(pushPendingChanges(context, session.client()), imap::ImapError);
  EXPECT_EQ(session.store->pendingOps(session.account.id).size(), 1u);
}

}  // namespace
}  // namespace quillmere
