// A server whose folder list leaves out INBOX (a broken or hostile server,
// a listing cut short), played by Dovecot behind a relay that drops the
// INBOX line from every LIST answer. What the server has is judged only by
// a complete listing: the last one stands, and without one nothing is
// settled and the account shows the fault.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "engine/AccountSession.h"
#include "engine/SessionOutgoing.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/ImapTap.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::TestCA;

class IncompleteListing : public ::testing::Test {
 protected:
  void SetUp() override {
    TestCA::shared().trust();
    Dovecot::Options options;
    options.folders = {{"Receipts", std::nullopt}};
    server_ = std::make_unique<Dovecot>(options);
    // One of the user's own: a folder the configuration names comes back by itself.
    server_->signedIn("alice")->createMailbox("Projects");
    server_->seed("alice", "INBOX", {Dovecot::sampleMessage(1), Dovecot::sampleMessage(2), Dovecot::sampleMessage(3)});
    server_->seed("alice", "Receipts", {Dovecot::sampleMessage(4)});
    tap_ = std::make_unique<testing::ImapTap>(server_->imapPort());
    store_ = std::make_shared<Store>(std::nullopt);
    account_ = Account::make("acct", "Alice", "alice@example.com", "Alice Example", Provider::imap, 0, Dovecot::kHost,
                             tap_->port(), ConnectionSecurity::plain, Dovecot::kHost, 465, ConnectionSecurity::tls,
                             "alice", AuthKind::password, "");
    store_->saveAccount(account_);
  }
  void TearDown() override {
    if (session_) session_->stop();
  }

  // A session whose loop does not run: the test takes its steps.
  AccountSession& steps() {
    session_ = std::make_shared<AccountSession>(account_, "alice-password", store_, report(),
                                                std::make_shared<SessionOutgoing>());
    return *session_;
  }
  AccountSession::Report report() {
    return [this](const SyncStatus& status) {
      std::lock_guard guard(lock_);
      statuses_.push_back(status);
    };
  }
  std::vector<std::string> failures() {
    std::lock_guard guard(lock_);
    std::vector<std::string> failed;
    for (const auto& status : statuses_) {
      if (status.kind() == SyncStatus::Kind::offline) failed.push_back(status.message());
    }
    return failed;
  }

  FolderRecord folder(const std::string& path) {
    for (const auto& stored : store_->folders(account_.id)) {
      if (stored.path == path) return stored;
    }
    ADD_FAILURE() << "no folder " << path;
    return {};
  }
  std::int64_t row(int message) {
    return store_->writer().read([&](sql::Connection& c) {
      return c.int64("SELECT id FROM message WHERE messageId = ?", "<message-" + std::to_string(message) + "@example.com>")
          .value_or(0);
    });
  }
  std::set<std::string> storedPaths() {
    std::set<std::string> paths;
    for (const auto& stored : store_->folders(account_.id)) paths.insert(stored.path);
    return paths;
  }
  // The subjects of the server's folder, with " (seen)" after those marked \Seen.
  std::set<std::string> onServer(const std::string& path) {
    auto client = server_->signedIn("alice");
    auto opened = client->examine(path);
    std::set<std::string> subjects;
    if (opened.messageCount == 0) return subjects;
    imap::FetchItems items;
    items.envelope = true;
    items.flags = true;
    for (const auto& message : client->fetchBySequence(1, opened.messageCount, items)) {
      subjects.insert(message.envelope->subject.value_or("") + (message.hasFlag("\\Seen") ? " (seen)" : ""));
    }
    return subjects;
  }

  std::unique_ptr<Dovecot> server_;
  testing::ScopedHome home_;
  std::unique_ptr<testing::ImapTap> tap_;
  std::shared_ptr<Store> store_;
  Account account_;
  std::shared_ptr<AccountSession> session_;
  std::mutex lock_;
  std::vector<SyncStatus> statuses_;  // guarded by lock_
};

// A later listing without INBOX changes nothing the session knows: the
// pushes, the syncs, the outbox, the body fetches and the folder jobs all
// ask the same set, and every change in INBOX reaches the server.
TEST_F(IncompleteListing, TheLastCompleteListingStandsAndEveryChangeIsSent) {
  auto& session = steps();
  auto& client = session.onLoop().connect();
  session.onLoop().syncFolder(folder("INBOX"), client);
  const auto complete = session.onLoop().serverPaths();
  ASSERT_TRUE(complete.count("INBOX"));
  const auto stored = storedPaths();

  tap_->hideListed("INBOX");
  session.onLoop().refreshFolders(client);
  EXPECT_EQ(session.onLoop().serverPaths(), complete);
  EXPECT_EQ(storedPaths(), stored);

  store_->setSeen(true, {row(1)});
  ASSERT_EQ(store_->move(std::vector<std::int64_t>{row(2)}, FolderRole::archive).size(), 1u);
  const auto deleted = row(3);
  store_->writer().write([&](sql::Connection& c) {
    c.run("INSERT INTO op (accountId, kind, messageRowId) VALUES (?, 'delete', ?)", account_.id, deleted);
  });
  SessionOutgoing().pushPendingChanges(session, client);

  EXPECT_EQ(store_->pendingOps(account_.id).size(), 0u);
  EXPECT_EQ(onServer("INBOX"), std::set<std::string>{"Message 1 (seen)"});
  EXPECT_EQ(onServer("Archive"), std::set<std::string>{"Message 2"});
}

// A folder another client deleted, while the listing leaves out INBOX: the
// refused moves into it count their attempts and leave the queue, rather
// than listing the folders again on every push for ever. The folder is not
// made again.
TEST_F(IncompleteListing, AMoveIntoAFolderDeletedElsewhereLeavesTheQueue) {
  auto& session = steps();
  auto& client = session.onLoop().connect();
  session.onLoop().syncFolder(folder("Receipts"), client);
  const auto projects = folder("Projects");
  server_->signedIn("alice")->deleteMailbox("Projects");
  tap_->hideListed("INBOX");
  session.onLoop().refreshFolders(client);
  ASSERT_EQ(store_->move(std::vector<std::int64_t>{row(4)}, projects.id).size(), 1u);

  tap_->clear();
  constexpr int kPushes = Store::kMaxOpAttempts + 2;
  for (int push = 0; push < kPushes; ++push) SessionOutgoing().pushPendingChanges(session, client);

  EXPECT_EQ(store_->pendingOps(account_.id).size(), 0u);
  EXPECT_LE(tap_->count("LIST"), Store::kMaxOpAttempts);
  EXPECT_EQ(onServer("Receipts"), std::set<std::string>{"Message 4"});
  auto lister = server_->signedIn("alice");
  for (const auto& mailbox : lister->listMailboxes("*")) EXPECT_NE(mailbox.name, "Projects");
}

// A first connection whose listing leaves out INBOX: nothing is judged by
// it. The queued change stays for a complete listing, the stored folders
// stay, and the account shows the server's fault.
TEST_F(IncompleteListing, WithoutACompleteListingNothingIsSettledAndTheAccountShowsIt) {
  {
    auto& earlier = steps();
    auto& client = earlier.onLoop().connect();
    earlier.onLoop().syncFolder(folder("INBOX"), client);
    session_->stop();
    session_.reset();
  }
  store_->setSeen(true, {row(1)});
  const auto stored = storedPaths();
  tap_->hideListed("INBOX");

  session_ = std::make_shared<AccountSession>(account_, "alice-password", store_, report(),
                                              std::make_shared<SessionOutgoing>());
  session_->start();
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (failures().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  session_->stop();

  ASSERT_FALSE(failures().empty());
  EXPECT_EQ(failures().front(), "The server's folder list left out the Inbox. Changes wait until it lists all folders.");
  EXPECT_EQ(store_->pendingOps(account_.id).size(), 1u);
  EXPECT_EQ(storedPaths(), stored);
  EXPECT_EQ(onServer("INBOX"), (std::set<std::string>{"Message 1", "Message 2", "Message 3"}));
}

}  // namespace
}  // namespace quillmere
