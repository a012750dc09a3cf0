/*
 * Runs account sessions from end to end and checks what a caller or user would see: job results,
 * failure sentences, reported statuses and store rows. The fixture tests share one Dovecot server,
 * so mailboxes made in one test stay for the next, while each test gets its own store and account
 * row. Loopback tests use scripted servers for faults that Dovecot would not produce. A session's
 * loop reports into Reports from its own thread, and a test waits there, mostly for idle, before
 * it relies on folder rows or queues a job.
 */
#include "engine/AccountSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "engine/ConnectFailure.h"
#include "engine/UserMessage.h"
#include "net/imap/Decoders.h"
#include "platform/Settings.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/FloodingImapServer.h"
#include "tests/support/MemoryWatch.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::TestCA;

// Statuses a session reported, with a wait for a condition on them.
class Reports {
 public:
  // The callback keeps a bare pointer to this object, so the Reports must outlive the session's
  // loop. Tests ensure it by declaring the session after it, or by holding the session in the test
  // body while the fixture owns the Reports.
  AccountSession::Report callback() {
    return [this](const SyncStatus& status) {
      std::lock_guard guard(lock_);
      statuses_.push_back(status);
      changed_.notify_all();
    };
  }
  // The condition sees the whole history, at entry and after each new status, so a status that has
  // already come and gone still counts. It runs with lock_ held: calling all() from inside it
  // would deadlock. False means that the limit passed first.
  bool waitFor(const std::function<bool(const std::vector<SyncStatus>&)>& condition,
               std::chrono::seconds limit = 30s) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, limit, [&] { return condition(statuses_); });
  }
  // Hands out a copy, so a test can count statuses while the loop goes on adding more.
  std::vector<SyncStatus> all() {
    std::lock_guard guard(lock_);
    return statuses_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<SyncStatus> statuses_;
};

size_t count(const std::vector<SyncStatus>& statuses, SyncStatus::Kind kind) {
  return std::count_if(statuses.begin(), statuses.end(), [kind](const SyncStatus& s) { return s.kind() == kind; });
}

// Gives the sentence a user would read for the failure, so tests compare wording and not exception
// types. Only exceptions derived from std::exception are turned into text; others pass through to
// the test.
std::string failureText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return userMessage(error);
  }
  return "(no failure)";
}

class AccountSessionDovecot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The test authority has to be trusted before the first session or client opens its TLS
    // connection to this server.
    TestCA::shared().trust();
    server_ = new Dovecot();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    store_ = std::make_shared<Store>(std::nullopt);
    account_.id = "acct";
    account_.imapHost = Dovecot::kHost;
    account_.imapPort = server_->imapsPort();
    account_.username = "bob";
    store_->saveAccount(account_);
  }

  // With start=false no loop thread runs, so queued jobs stay where they are. Otherwise the loop
  // ends at the latest when the last pointer goes and the destructor calls stop().
  std::shared_ptr<AccountSession> session(bool start = true) {
    auto made = std::make_shared<AccountSession>(account_, "bob-password", store_, reports_.callback());
    if (start) made->start();
    return made;
  }

  // A second signed-in connection to the same mailboxes. It shows what the server itself holds,
  // independent of the session's store, and can change things behind the session's back.
  std::unique_ptr<imap::ImapClient> otherClient() {
    imap::ConnectionSettings settings;
    settings.host = Dovecot::kHost;
    settings.port = server_->imapsPort();
    auto client = std::make_unique<imap::ImapClient>(settings);
    client->connect();
    client->login("bob", "bob-password");
    return client;
  }

  // Looks in the store, not on the server. Zero stands for "no such folder row", which is how the
  // tests below tell that a folder was saved or removed.
  std::int64_t folderID(const std::string& path) {
    for (const auto& folder : store_->folders("acct")) {
      if (folder.path == path) return folder.id;
    }
    return 0;
  }

  static Dovecot* server_;
  testing::ScopedHome home_;
  std::shared_ptr<Store> store_;
  Account account_;
  Reports reports_;
};
Dovecot* AccountSessionDovecot::server_ = nullptr;

// Breaks the text into the 76-character lines MIME allows. The 70,000 bytes below encode to 93,336
// characters: 1,228 full lines and a last one of 8.
std::string wrapped(const std::string& base64) {
  std::string lines;
  for (size_t i = 0; i < base64.size(); i += 76) lines += base64.substr(i, 76) + "\r\n";
  return lines;
}

TEST_F(AccountSessionDovecot, AttachmentThroughAJobIsByteIdentical) {
  std::string original;
  // 7919 is odd, so each run of 256 indexes yields every byte value once: 0, 239, 222 and so on.
  // Zero bytes, line breaks and bytes above 127 thus all go through the decoding.
  for (int i = 0; i < 70'000; ++i) original += static_cast<char>((i * 7919) % 256);
  std::string message =
      "From: a@example.com\r\nTo: bob@example.com\r\nSubject: File\r\nMessage-ID: <file-1@example.com>\r\n"
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nSee attached.\r\n"
      "--b\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      wrapped(imap::encodeBase64(original)) + "\r\n--b--\r\n";
  // Seeded before the session starts, so that the first pass already finds the folder and gives it
  // the row that folderID() looks up below.
  server_->seed("bob", "Attachments", {message});

  auto running = session();
  ASSERT_TRUE(reports_.waitFor([](auto& s) { return count(s, SyncStatus::Kind::idle) >= 1; }));
  // The message row is written by hand and points at UID 1, the one message in the seeded folder,
  // so the test does not depend on which folders the session syncs headers for.
  std::int64_t rowID = testing::addTestMessage(*store_, {.folderID = folderID("Attachments"), .uid = 1});
  AttachmentInfo attachment;
  // The binary file is the second part of the multipart message. The encoding is in upper case
  // here although the message declares it in lower case, so decoding must not depend on case.
  attachment.section = "2";
  attachment.encoding = "BASE64";
  EXPECT_EQ(running->attachmentData(rowID, attachment), original);

  EXPECT_EQ(failureText([&] { running->attachmentData(rowID + 1000, attachment); }),
            "That message is no longer on the server.");
}

TEST_F(AccountSessionDovecot, FolderChangesGiveTheirSentencesAndEncodeNames) {
  auto running = session();
  ASSERT_TRUE(reports_.waitFor([](auto& s) { return count(s, SyncStatus::Kind::idle) >= 1; }));
  // Folder changes may only run on the loop's thread, so each goes through perform(). An exception
  // thrown inside the job comes back out of perform() on the test's thread, where failureText()
  // can read it.
  auto change = [&](AccountSession::FolderChange folderChange) {
    return running->perform([folderChange](AccountSession& s, imap::ImapClient& client) {
      return s.onLoop().applyFolderChange(folderChange, client);
    });
  };
  struct Case {
    AccountSession::FolderChange change;
    std::string expected;
  };
  // These cover a name that is blank once trimmed, one holding the server's delimiter, and names
  // already taken, for both creating and renaming.
  const Case refusals[] = {
      {AccountSession::Create{" \t\n", std::nullopt}, "Give the folder a name."},
      {AccountSession::Create{"a/b", std::nullopt}, "Folder names can't contain \"/\" on this server."},
      {AccountSession::Create{"Sent", std::nullopt}, "There's already a folder with that name."},
      {AccountSession::Rename{"Trash", "  "}, "Give the folder a name."},
      {AccountSession::Rename{"Trash", "Junk"}, "There's already a folder with that name."},
  };
  for (const auto& c : refusals) EXPECT_EQ(failureText([&] { change(c.change); }), c.expected);

  // The server refuses a name it cannot store.
  std::string refused = failureText([&] { change(AccountSession::Create{std::string(400, 'x'), std::nullopt}); });
  // Only the opening is compared, because what follows depends on the server's answer.
  EXPECT_TRUE(refused.starts_with("The server didn't create the folder. ")) << refused;

  // Non-ASCII names reach the server in modified UTF-7, under the parent.
  EXPECT_EQ(change(AccountSession::Create{"  Reçus ", "Archive"}), "Archive/Re&AOc-us");
  // The name was trimmed, then encoded: ç is U+00E7, whose bits 00000000 11100111 split into the
  // base64 digits A, O and c, written as &AOc-. The second client confirms that the server stores
  // exactly that.
  auto other = otherClient();
  auto listed = other->listMailboxes("Archive/*");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Archive/Re&AOc-us");
  EXPECT_NE(folderID("Archive/Re&AOc-us"), 0);

  // Renaming a folder to the name it already has must return its path, not fail because the name
  // is taken by the folder itself.
  EXPECT_EQ(change(AccountSession::Rename{"Archive/Re&AOc-us", "Reçus"}), "Archive/Re&AOc-us");  // unchanged
  EXPECT_EQ(change(AccountSession::Rename{"Archive/Re&AOc-us", "Factures"}), "Archive/Factures");
  EXPECT_NE(folderID("Archive/Factures"), 0);
  // Deleting returns the path that was removed. The row must be gone from the store as soon as
  // perform() returns, without waiting for another sync.
  EXPECT_EQ(change(AccountSession::Delete{"Archive/Factures"}), "Archive/Factures");
  EXPECT_EQ(folderID("Archive/Factures"), 0);
  EXPECT_TRUE(other->listMailboxes("Archive/*").empty());

  std::string gone = failureText([&] { change(AccountSession::Delete{"Nowhere"}); });
  EXPECT_TRUE(gone.starts_with("The server didn't delete the folder. Some servers only delete empty folders, or "
                               "folders without subfolders. ")) << gone;
}

TEST_F(AccountSessionDovecot, StopFailsQueuedJobsAndRefusesNewOnes) {
  auto idle = session(/*start=*/false);  // no loop: jobs stay queued
  auto job = [&] {
    // perform() blocks until its job is run or failed, and with no loop only stop() can end that,
    // so each call needs a thread of its own.
    return std::async(std::launch::async, [&] {
      return failureText([&] { idle->perform([](AccountSession&, imap::ImapClient&) { return std::string(); }); });
    });
  };
  auto first = job();
  auto second = job();
  // Gives both threads time to queue their jobs. A call arriving after stop() would get the other
  // sentence, "This account is not connected.", and the comparison would fail.
  std::this_thread::sleep_for(200ms);
  idle->stop();
  EXPECT_EQ(first.get(), "This account was disconnected. Try again.");
  EXPECT_EQ(second.get(), "This account was disconnected. Try again.");
  EXPECT_EQ(failureText([&] { idle->perform([](AccountSession&, imap::ImapClient&) { return std::string(); }); }),
            "This account is not connected.");
}

TEST_F(AccountSessionDovecot, ADroppedConnectionFailsOnlyThatJob) {
  auto running = session();
  ASSERT_TRUE(reports_.waitFor([](auto& s) { return count(s, SyncStatus::Kind::idle) >= 1; }));
  std::string dropped = failureText([&] {
    running->perform([](AccountSession& s, imap::ImapClient& client) {
      // The cancel happens on the loop's thread, inside the job, so the select that follows meets
      // a dead connection and its error becomes this job's result.
      client.connection().cancel();  // as if the server hung up mid-job
      s.onLoop().select("Sent", client);
      return std::string();
    });
  });
  EXPECT_NE(dropped, "(no failure)");
  // The pass that ran the job fails and the session reconnects; a job queued
  // meanwhile may fail with that pass's error, never hang, and the next runs.
  auto select = [&] {
    return running->perform([](AccountSession& s, imap::ImapClient& client) {
      s.onLoop().select("Sent", client);
      return std::string("selected");
    });
  };
  std::string outcome = failureText([&] { select(); });
  // One failure is tolerated, since this job may have been caught by the failing pass. The second
  // call has no such excuse: if it throws, the test fails.
  if (outcome != "(no failure)") {
    EXPECT_EQ(select(), "selected");
  }
  EXPECT_TRUE(reports_.waitFor([](auto& s) { return count(s, SyncStatus::Kind::offline) >= 1; }, 5s));
}

// An account of a scripted server on this machine, in the clear, saved in `store`.
Account loopbackAccount(int port, Store& store) {
  Account account;
  account.id = "acct";
  account.imapHost = "127.0.0.1";
  account.imapPort = port;
  // The scripted servers speak plain IMAP, so the session must not try TLS with them.
  account.imapSecurity = ConnectionSecurity::plain;
  account.username = "bob";
  store.saveAccount(account);
  return account;
}

TEST(AccountSession, AConnectionDroppedAtSignInIsOfflineNotARejectedPassword) {
  testing::ScopedHome home;
  testing::ScriptedImapServer server("* OK [CAPABILITY IMAP4rev1] ready\r\n", [](const std::string&) {
    return std::string();  // hangs up on the first command, LOGIN
  });
  auto store = std::make_shared<Store>(std::nullopt);
  Account account = loopbackAccount(server.port(), *store);
  Reports reports;
  auto session = std::make_shared<AccountSession>(account, "bob-password", store, reports.callback());
  session->start();
  EXPECT_TRUE(reports.waitFor([](auto& s) { return count(s, SyncStatus::Kind::offline) >= 1; }, 10s));
  session->stop();
  // Counted after stop(), when the loop has ended and no further status can arrive. A connection
  // lost during LOGIN says nothing about the password, so the user must not be told it was
  // rejected.
  EXPECT_EQ(count(reports.all(), SyncStatus::Kind::authFailed), 0u);
}

// A server flooding the first sync's FETCH or the IDLE after it: the
// account shows the server's fault within the bounds, the process stays
// within 200 MB of where it started, and the status changes a few times,
// not once per line of the storm.
TEST(AccountSession, AFloodingServerShowsItsFault) {
  using Flood = testing::FloodingImapServer::Flood;
  const std::pair<Flood, std::string> cases[] = {
      {Flood::otherMessages, "the server sent more than 1048 responses to FETCH"},
      {Flood::idleStorm, "the server sent more than 100000 responses to IDLE"},
  };
  for (const auto& [flood, fault] : cases) {
    SCOPED_TRACE(testing::FloodingImapServer::name(flood));
    testing::ScopedHome home;
    testing::FloodingImapServer server(flood);
    auto store = std::make_shared<Store>(std::nullopt);
    Account account = loopbackAccount(server.port(), *store);
    Reports reports;
    auto session = std::make_shared<AccountSession>(account, "bob-password", store, reports.callback());
    std::atomic<bool> overMemory{false};
    // Declared last, so it is destroyed before the session its callback uses. The callback ends
    // the session once growth passes 200 MB, which keeps a failing run from eating the machine's
    // memory.
    testing::MemoryWatch watch(200ull << 20, [&] {
      overMemory = true;
      session->stop();
    });
    session->start();
    bool shown = reports.waitFor(
        [&](auto& statuses) {
          return std::any_of(statuses.begin(), statuses.end(), [&](const SyncStatus& status) {
            return status.kind() == SyncStatus::Kind::offline && status.message() == fault;
          });
        },
        30s);
    // What a storm would flip meanwhile, had it not ended.
    std::this_thread::sleep_for(2s);
    // The memory watch may have stopped the session already; a second stop() does no harm.
    session->stop();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(overMemory);
    EXPECT_LT(watch.peakGrowth(), 200ull << 20);
    // The count covers the whole run, including the two seconds after the fault. A status for each
    // flooded line would run to thousands.
    EXPECT_LE(reports.all().size(), 8u);
  }
}

TEST_F(AccountSessionDovecot, AnAppendByAnotherClientWakesTheSessionThroughIdle) {
  auto running = session();
  // Two idle reports end the first pass, after IDLE started.
  ASSERT_TRUE(reports_.waitFor([](auto& s) { return count(s, SyncStatus::Kind::idle) >= 2; }));
  std::this_thread::sleep_for(300ms);  // the loop parks for 60 seconds
  // Taken before the append, so the wait below needs a pass that began afterwards and not one from
  // the first sync.
  size_t passes = count(reports_.all(), SyncStatus::Kind::syncing);
  otherClient()->append("INBOX", Dovecot::sampleMessage(77), {}, std::nullopt);
  // The 20 seconds are well short of the 60 the loop would pause, so a new pass in that time must
  // come from IDLE and not from the timer.
  EXPECT_TRUE(reports_.waitFor([&](auto& s) { return count(s, SyncStatus::Kind::syncing) > passes; }, 20s));
}

TEST_F(AccountSessionDovecot, AWakeJustBeforeThePauseIsNotLost) {
  // The wake lands after the loop looked for one and before it parked, as
  // an IDLE event at the end of a pass may: the next pass starts at once.
  std::shared_ptr<AccountSession> running;
  std::atomic<int> pauses{0};
  SessionTiming timing;
  // The hook reads `running` by reference, which works because it is assigned before start() lets
  // the loop call the hook. Only the first pause wakes the session, and the wanted length is
  // returned unchanged, so a lost wake would outlast the wait below.
  timing.pause = [&](Duration wanted) {
    if (pauses++ == 0) running->wake(false);
    return wanted;
  };
  running = std::make_shared<AccountSession>(account_, "bob-password", store_, reports_.callback(),
                                             std::make_shared<NoOutgoingWork>(), timing);
  running->start();
  EXPECT_TRUE(reports_.waitFor([](auto& s) { return count(s, SyncStatus::Kind::syncing) >= 2; }, 20s));
  // Needed before the test returns: `pauses` is declared after `running` and so destroyed first,
  // and a loop still running would touch it through the hook.
  running->stop();
}

TEST_F(AccountSessionDovecot, RenamesOfSyncedFoldersByManyWritersAllSurvive) {
  std::vector<std::string> entries;
  for (int i = 0; i < 8; ++i) entries.push_back("acct" + std::to_string(i) + "|Old");
  Settings::standard().set(AccountSession::kSyncedFoldersKey, entries);
  std::vector<std::jthread> writers;
  for (int i = 0; i < 8; ++i) {
    // Each writer is a separate session that never starts, so they share no session lock. Only the
    // serialised edit of the setting keeps them apart.
    writers.emplace_back([this, i] {
      Account account = account_;
      account.id = "acct" + std::to_string(i);
      AccountSession writer(account, "", store_, [](const SyncStatus&) {});
      writer.renameFollowed("Old", "New" + std::to_string(i));
    });
  }
  // Clearing the vector joins all the threads, so every rename has finished before the setting is
  // read.
  writers.clear();
  auto stored = Settings::standard().stringList(AccountSession::kSyncedFoldersKey).value_or(std::vector<std::string>{});
  std::sort(stored.begin(), stored.end());
  std::vector<std::string> expected;
  // Writer 3 turns "acct3|Old" into "acct3|New3". Had it been overwritten by a writer holding an
  // older list, "acct3|Old" would be back. Order is not part of the promise, hence the sort.
  for (int i = 0; i < 8; ++i) expected.push_back("acct" + std::to_string(i) + "|New" + std::to_string(i));
  EXPECT_EQ(stored, expected);
}

}  // namespace
}  // namespace quillmere
