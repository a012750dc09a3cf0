// What another client (a webmail, a phone) does to the folders while a
// session runs, against Dovecot laid out as other servers are: "/" with the
// folders at the top and dots allowed in names, and "." with the folders
// under INBOX. The folder list, the rows and the drafts are checked against
// the server afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/AccountSession.h"
#include "engine/SessionOutgoing.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::TestCA;

struct Layout {
  const char* name;
  char separator;
  const char* prefix;
};

// Statuses and notices a session reported.
class Reported {
 public:
  AccountSession::Report status() {
    return [this](const SyncStatus& status) {
      std::lock_guard guard(lock_);
      statuses_.push_back(status);
    };
  }
  AccountSession::Notice notice() {
    return [this](const std::string& sentence) {
      std::lock_guard guard(lock_);
      notices_.push_back(sentence);
    };
  }
  // The offline and signed-out statuses since the last call.
  std::vector<std::string> failuresSinceLastLook() {
    std::lock_guard guard(lock_);
    std::vector<std::string> failures;
    for (size_t i = looked_; i < statuses_.size(); ++i) {
      if (statuses_[i].kind() == SyncStatus::Kind::offline || statuses_[i].kind() == SyncStatus::Kind::authFailed)
        failures.push_back(statuses_[i].message());
    }
    looked_ = statuses_.size();
    return failures;
  }
  std::vector<std::string> notices() {
    std::lock_guard guard(lock_);
    return notices_;
  }

 private:
  std::mutex lock_;
  std::vector<SyncStatus> statuses_;
  std::vector<std::string> notices_;
  size_t looked_ = 0;
};

class ServerFolderChanges : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    TestCA::shared().trust();
    Dovecot::Options options;
    options.users = {{"alice", "alice-password"}};
    options.separator = GetParam().separator;
    options.prefix = GetParam().prefix;
    // Folders the configuration names come back by themselves; these are
    // the user's own, made as another client makes them.
    options.standardFolders = false;
    server_ = std::make_unique<Dovecot>(options);
    for (const char* name : {"Drafts", "Receipts"}) otherClient()->createMailbox(path(name));
    store_ = std::make_shared<Store>(std::nullopt);
    account_.id = "acct";
    account_.address = "alice@example.com";
    account_.imapHost = Dovecot::kHost;
    account_.imapPort = server_->imapsPort();
    account_.username = "alice";
    store_->saveAccount(account_);
  }
  void TearDown() override {
    if (session_) session_->stop();
  }

  // A folder's name in the layout, without and with its prefix: given with
  // "/" between levels.
  std::string onServer(std::string name) const {
    std::replace(name.begin(), name.end(), '/', GetParam().separator);
    return name;
  }
  std::string path(const std::string& name) const { return GetParam().prefix + onServer(name); }

  AccountSession& session(const std::vector<std::string>& follow = {}, bool start = true) {
    session_ = std::make_shared<AccountSession>(account_, "alice-password", store_, reported_.status(),
                                                std::make_shared<SessionOutgoing>());
    session_->setNotice(reported_.notice());
    for (const auto& name : follow) session_->follow(path(name));
    if (start) session_->start();
    return *session_;
  }

  std::unique_ptr<imap::ImapClient> otherClient() { return server_->signedIn("alice"); }

  // Waits for the condition, waking the session for a full pass now and
  // then (as the timer and IDLE would).
  bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = 30s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    auto nextWake = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      if (session_ && std::chrono::steady_clock::now() >= nextWake) {
        session_->wake(true);
        nextWake = std::chrono::steady_clock::now() + 1s;
      }
      std::this_thread::sleep_for(50ms);
    }
    return condition();
  }

  std::set<std::string> storedPaths() {
    std::set<std::string> paths;
    for (const auto& folder : store_->folders(account_.id)) paths.insert(folder.path);
    return paths;
  }
  std::set<std::string> serverPaths() {
    std::set<std::string> paths;
    for (const auto& mailbox : otherClient()->listMailboxes("*")) {
      if (mailbox.isSelectable()) paths.insert(mailbox.name);
    }
    return paths;
  }
  std::optional<FolderRecord> stored(const std::string& name) {
    for (const auto& folder : store_->folders(account_.id)) {
      if (folder.path == path(name)) return folder;
    }
    return std::nullopt;
  }
  std::int64_t rows(const std::string& where) {
    return store_->writer().read(
        [&](sql::Connection& c) { return *c.int64("SELECT COUNT(*) FROM message WHERE " + where); });
  }
  std::int64_t rowsIn(const std::string& name) {
    auto folder = stored(name);
    return folder ? rows("folderId = " + std::to_string(folder->id)) : 0;
  }

  std::unique_ptr<Dovecot> server_;
  testing::ScopedHome home_;
  std::shared_ptr<Store> store_;
  Account account_;
  Reported reported_;
  std::shared_ptr<AccountSession> session_;
};

std::vector<std::string> thread(int first, int count) {
  std::vector<std::string> messages;
  for (int n = first; n < first + count; ++n) messages.push_back(Dovecot::sampleMessage(n));
  return messages;
}

// Renamed: the old folder leaves with its rows, and its messages are found
// once, in the new one. Made and deleted within a second: never stays.
TEST_P(ServerFolderChanges, FoldersRenamedOrDeletedElsewhereLeaveTheStore) {
  server_->seed("alice", onServer("Projects/2026/Q4"), thread(1, 13));
  session({"Projects/2026/Q4"});
  ASSERT_TRUE(eventually([&] { return rowsIn("Projects/2026/Q4") == 13; }));

  auto other = otherClient();
  other->renameMailbox(path("Projects/2026/Q4"), path("Projects/2026/Q4-done"));
  other->createMailbox(path("Flash"));
  ASSERT_TRUE(eventually([&] { return stored("Flash").has_value(); }));
  other->deleteMailbox(path("Flash"));
  session_->follow(path("Projects/2026/Q4-done"));

  EXPECT_TRUE(eventually([&] { return storedPaths() == serverPaths() && rowsIn("Projects/2026/Q4-done") == 13; }))
      << ::testing::PrintToString(storedPaths()) << " on the server: " << ::testing::PrintToString(serverPaths());
  for (int n = 1; n <= 13; ++n) {
    EXPECT_EQ(rows("messageId = '<message-" + std::to_string(n) + "@example.com>'"), 1) << n;
  }
  EXPECT_EQ(rows("1"), 13);
  EXPECT_EQ(reported_.failuresSinceLastLook(), std::vector<std::string>{});
}

// The SELECT of a folder another client deleted since the last listing is
// answered NO: the folder list is listed again and the sync goes on.
TEST_P(ServerFolderChanges, SelectingAFolderThatIsGoneListsTheFoldersAgain) {
  server_->seed("alice", onServer("Projects/Q4"), thread(1, 2));
  auto& steps = session({"Projects/Q4"}, /*start=*/false);
  auto& client = steps.onLoop().connect();
  ASSERT_TRUE(stored("Projects/Q4"));
  FolderRecord gone = *stored("Projects/Q4");
  otherClient()->deleteMailbox(path("Projects/Q4"));

  EXPECT_NO_THROW(steps.onLoop().syncFolder(gone, client));
  EXPECT_FALSE(stored("Projects/Q4"));
  EXPECT_FALSE(steps.onLoop().serverPaths().count(gone.path));
  EXPECT_EQ(storedPaths(), serverPaths());
}

// Deleted while the session's connection has it selected: the server ends
// that connection; the account never shows offline for it.
TEST_P(ServerFolderChanges, AFolderDeletedWhileSelectedIsNoConnectionFailure) {
  server_->seed("alice", onServer("Projects/Q4"), thread(1, 2));
  session({"Projects/Q4"});
  ASSERT_TRUE(eventually([&] { return rowsIn("Projects/Q4") == 2; }));
  reported_.failuresSinceLastLook();

  otherClient()->deleteMailbox(path("Projects/Q4"));
  std::this_thread::sleep_for(1500ms);  // the server's check of the selected folder

  EXPECT_TRUE(eventually([&] { return !stored("Projects/Q4"); }));
  EXPECT_EQ(reported_.failuresSinceLastLook(), std::vector<std::string>{});
}

// A move into a folder another client deleted is given up, never made by
// creating the folder again: the message shows where it was and the user
// is told why.
TEST_P(ServerFolderChanges, AMoveIntoAFolderDeletedElsewhereComesBack) {
  server_->seed("alice", "INBOX", thread(1, 1));
  session();
  ASSERT_TRUE(eventually([&] { return rows("1") == 1 && stored("Receipts"); }));
  auto receipts = stored("Receipts")->id;
  auto row = store_->writer().read([](sql::Connection& c) { return *c.int64("SELECT id FROM message"); });
  auto inbox = store_->writer().read([](sql::Connection& c) { return *c.int64("SELECT folderId FROM message"); });

  otherClient()->deleteMailbox(path("Receipts"));
  ASSERT_EQ(store_->move(std::vector<std::int64_t>{row}, receipts).size(), 1u);
  session_->wake(false);

  EXPECT_TRUE(eventually([&] { return !reported_.notices().empty(); }));
  EXPECT_EQ(reported_.notices(),
            std::vector<std::string>{"Couldn't move to \u201CReceipts\u201D: the folder is no longer on the server."});
  EXPECT_EQ(rows("pendingFolderId IS NULL AND folderId = " + std::to_string(inbox)), 1);
  EXPECT_FALSE(serverPaths().count(path("Receipts")));
  auto reader = otherClient();
  EXPECT_EQ(reader->select("INBOX").messageCount, 1u);
  EXPECT_FALSE(stored("Receipts"));
}

// Drafts deleted and made again by another client (a new UIDVALIDITY), or
// deleted for good: every local draft is uploaded again, once.
TEST_P(ServerFolderChanges, LocalDraftsAreUploadedAgainIntoANewDraftsFolder) {
  for (bool recreate : {true, false}) {
    SCOPED_TRACE(recreate ? "made again" : "deleted");
    auto other = otherClient();
    if (!session_) session();
    OutgoingMessage draft;
    draft.accountID = account_.id;
    draft.subject = recreate ? "Plans" : "Other plans";
    draft.text = "Draft text.";
    store_->saveDraft(std::nullopt, draft);
    session_->wake(false);
    auto copies = [&] {
      auto reader = otherClient();
      if (!reader->listMailboxes("*").size()) return std::int64_t{-1};
      try {
        return static_cast<std::int64_t>(reader->select(path("Drafts")).messageCount);
      } catch (const std::exception&) {
        return std::int64_t{-1};
      }
    };
    ASSERT_TRUE(eventually([&] { return store_->dirtyDrafts(account_.id).empty() && copies() >= 1; }));
    auto before = copies();

    other->deleteMailbox(path("Drafts"));
    if (recreate) other->createMailbox(path("Drafts"));

    EXPECT_TRUE(eventually([&] { return copies() == before; }))
        << "copies on the server: " << copies();
    // And no more than once, however many passes follow.
    for (int i = 0; i < 3; ++i) {
      session_->wake(true);
      std::this_thread::sleep_for(300ms);
    }
    EXPECT_TRUE(eventually([&] { return store_->dirtyDrafts(account_.id).empty(); }));
    EXPECT_EQ(copies(), before);
  }
}

// A server with no Drafts or Archive yet: the role folders are made where
// the server keeps the user's folders (under INBOX. there), and the draft
// and the archived message reach them.
TEST_P(ServerFolderChanges, RoleFoldersAreMadeWhereTheServerKeepsFolders) {
  auto other = otherClient();
  other->deleteMailbox(path("Drafts"));
  server_->seed("alice", "INBOX", thread(1, 1));
  session();
  ASSERT_TRUE(eventually([&] { return rows("1") == 1; }));

  OutgoingMessage draft;
  draft.accountID = account_.id;
  draft.subject = "Plans";
  draft.text = "Draft text.";
  store_->saveDraft(std::nullopt, draft);
  auto row = store_->writer().read([](sql::Connection& c) { return *c.int64("SELECT id FROM message"); });
  ASSERT_EQ(store_->move(std::vector<std::int64_t>{row}, FolderRole::archive).size(), 1u);
  session_->wake(false);

  auto count = [&](const std::string& name) -> std::int64_t {
    if (!serverPaths().count(path(name))) return -1;
    return otherClient()->select(path(name)).messageCount;
  };
  EXPECT_TRUE(eventually([&] { return count("Drafts") == 1 && count("Archive") == 1; }))
      << "Drafts " << count("Drafts") << ", Archive " << count("Archive") << "; "
      << ::testing::PrintToString(serverPaths());
  EXPECT_TRUE(stored("Drafts") && stored("Drafts")->role == FolderRole::drafts);
  EXPECT_TRUE(stored("Archive") && stored("Archive")->role == FolderRole::archive);
  EXPECT_TRUE(eventually([&] { return storedPaths() == serverPaths(); }))
      << ::testing::PrintToString(storedPaths()) << " on the server: " << ::testing::PrintToString(serverPaths());
  EXPECT_EQ(reported_.failuresSinceLastLook(), std::vector<std::string>{});
}

// Names are cut at the delimiter the server lists: on a server that uses
// "/", a dot is part of a folder's name.
TEST_P(ServerFolderChanges, NamesAreCutAtTheServersDelimiter) {
  using Shown = std::pair<std::string, int>;
  std::map<std::string, Shown> expected;
  if (GetParam().separator == '/') {
    expected = {{"Release v1.2", {"Release v1.2", 0}},
                {"Clients/example.com", {"example.com", 1}},
                {"Mr. Smith", {"Mr. Smith", 0}},
                {"Receipts", {"Receipts", 0}}};
  } else {
    expected = {{"INBOX.Clients.Acme", {"Acme", 2}}, {"INBOX.Receipts", {"Receipts", 1}}};
  }
  auto other = otherClient();
  for (const auto& [path, shown] : expected) {
    if (path != this->path("Receipts")) other->createMailbox(path);
  }
  session({}, /*start=*/false).onLoop().connect();

  std::map<std::string, Shown> shown;
  for (const auto& folder : store_->userFolders()) shown[folder.path] = {folder.name(), folder.depth()};
  EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ServerFolderChanges,
                         ::testing::Values(Layout{"slash", '/', ""}, Layout{"inboxDot", '.', "INBOX."}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmere
