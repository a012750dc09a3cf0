#include <gtest/gtest.h>

#include "engine/AccountSession.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::Dovecot;
using testing::TestCA;

std::vector<std::string> samples(int first, int count) {
  std::vector<std::string> messages;
  for (int n = first; n < first + count; ++n) messages.push_back(Dovecot::sampleMessage(n));
  return messages;
}

// Message n with its MIME parts nested `depth` levels deep: its body
// structure lies past what the client reads, its envelope does not.
std::string deeplyNested(int n, int depth) {
  std::string message = Dovecot::sampleMessage(n);
  message = message.substr(0, message.find("Content-Type:"));
  std::string body = "Content-Type: text/plain\r\n\r\nAt the bottom.\r\n";
  for (int level = depth; level > 0; --level) {
    std::string boundary = "b" + std::to_string(level);
    body = "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n" + body +
           "\r\n--" + boundary + "--\r\n";
  }
  return message + body;
}

// A connected session (its loop not started) over a fresh store, and a
// second client acting as another mail program.
class HeaderSync : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCA::shared().trust();
    Dovecot::Options options;
    options.users = {{"big", "big-password"}, {"small", "small-password"}, {"deep", "deep-password"},
                     {"huge", "huge-password"}, {"gap", "gap-password"}, {"many", "many-password"}};
    server_ = new Dovecot(options);
    server_->seed("big", "INBOX", samples(1, 1200));
    server_->seed("big", "Sent", samples(5000, 100));
    server_->seed("big", "Archive", samples(10000, 3600));
    auto inbox = samples(1, 100);
    inbox.push_back(deeplyNested(101, 70));
    for (auto& message : samples(102, 100)) inbox.push_back(std::move(message));
    server_->seed("deep", "INBOX", inbox);
    // The huge field first: every other field comes after it.
    std::string huge = Dovecot::sampleMessage(1);
    huge.erase(huge.find("Subject: Message 1"), 20);
    huge.replace(huge.find("To: "), 0, "Cc: =?UTF-8?Q?Bj=C3=B6rn?= <bjorn@example.com>, Crew: ann@example.com, bo@example.com;\r\n");
    huge.insert(0, "Subject: " + std::string(10 << 20, 'x') + "\r\n");
    server_->seed("huge", "INBOX", {huge, Dovecot::sampleMessage(2)});
    // UIDs 1-100, then nothing up to 6000, then 6001-6400.
    server_->seed("gap", "INBOX", samples(1, 6400));
    server_->seed("many", "INBOX", samples(1, 2500));
    {
      imap::ConnectionSettings settings;
      settings.host = Dovecot::kHost;
      settings.port = server_->imapsPort();
      imap::ImapClient client(settings);
      client.connect();
      client.login("gap", "gap-password");
      client.select("INBOX");
      std::vector<std::uint32_t> gone;
      for (std::uint32_t uid = 101; uid <= 6000; ++uid) gone.push_back(uid);
      client.storeFlags({"\\Deleted"}, imap::UIDSet(gone), imap::StoreMode::add);
      client.expunge(imap::UIDSet(gone));
    }
  }
  static void TearDownTestSuite() { delete server_; }

  void open(const std::string& user) {
    user_ = user;
    store_ = std::make_shared<Store>(std::nullopt);
    restart();
  }
  // A new session over the same store, as after the program's restart.
  void restart() {
    Account account;
    account.id = "acct";
    account.imapHost = Dovecot::kHost;
    account.imapPort = server_->imapsPort();
    account.username = user_;
    store_->saveAccount(account);
    session_ = std::make_shared<AccountSession>(account, user_ + "-password", store_, [](const SyncStatus&) {});
    client_ = &session_->onLoop().connect();
  }
  FolderRecord folder(const std::string& path) {
    for (const auto& f : store_->folders("acct")) {
      if (f.path == path) return f;
    }
    ADD_FAILURE() << "no folder " << path;
    return {};
  }
  FolderExtent sync(const std::string& path) {
    auto f = folder(path);
    session_->onLoop().syncFolder(f, *client_);
    return store_->extent(f.id);
  }
  std::unique_ptr<imap::ImapClient> other() {
    imap::ConnectionSettings settings;
    settings.host = Dovecot::kHost;
    settings.port = server_->imapsPort();
    auto client = std::make_unique<imap::ImapClient>(settings);
    client->connect();
    client->login(user_, user_ + "-password");
    return client;
  }
  MessageDetail message(int n) {
    auto found = store_->messages("acct", "<message-" + std::to_string(n) + "@example.com>", true);
    return found.empty() ? MessageDetail{} : found.front();
  }

  static Dovecot* server_;
  testing::ScopedHome home_;
  std::string user_;
  std::shared_ptr<Store> store_;
  std::shared_ptr<AccountSession> session_;
  imap::ImapClient* client_ = nullptr;
};
Dovecot* HeaderSync::server_ = nullptr;

TEST_F(HeaderSync, FirstWindowsThenBackfill) {
  open("big");
  EXPECT_EQ(sync("INBOX"), (FolderExtent{400, 801, 1200}));
  EXPECT_EQ(sync("Sent"), (FolderExtent{100, 1, 100}));
  EXPECT_EQ(sync("Archive"), (FolderExtent{150, 3451, 3600}));
  EXPECT_EQ(message(1200).subject, "Message 1200");
  EXPECT_EQ(message(1200).from.email, "sender1200@example.com");

  // One backfill: the inbox from 800 down in one window; the archive in
  // windows of 1000 UIDs below 3451 (2451-3450, 1451-2450, 451-1450, 1-450).
  session_->onLoop().backfill(*client_);
  EXPECT_EQ(store_->extent(folder("INBOX").id), (FolderExtent{1200, 1, 1200}));
  EXPECT_EQ(store_->extent(folder("Archive").id), (FolderExtent{3600, 1, 3600}));
}

// A run of UIDs with no messages longer than one backfill covers (5 windows
// of 1000): the walk goes on below it after a restart, where the last run
// stopped, instead of walking the same empty windows again from the lowest
// stored UID each time the program starts.
TEST_F(HeaderSync, ARestartContinuesTheBackfillWhereItStopped) {
  open("gap");
  EXPECT_EQ(sync("INBOX"), (FolderExtent{400, 6001, 6400}));
  session_->onLoop().backfill(*client_);  // 1001-6000: nothing there
  EXPECT_EQ(store_->extent(folder("INBOX").id).count, 400);

  for (int run = 0; run < 2; ++run) {
    restart();
    sync("INBOX");
    session_->onLoop().backfill(*client_);
  }
  EXPECT_EQ(store_->extent(folder("INBOX").id), (FolderExtent{500, 1, 6400}));
}

TEST_F(HeaderSync, AMessageTooDeepToReadCostsOnlyItsOwnStructure) {
  open("deep");
  EXPECT_EQ(sync("INBOX"), (FolderExtent{201, 1, 201}));
  auto odd = message(101);
  EXPECT_EQ(odd.subject, "Message 101");
  EXPECT_EQ(odd.from.email, "sender101@example.com");
  EXPECT_TRUE(odd.attachments.empty());
  EXPECT_EQ(message(201).subject, "Message 201");

  // Its body is marked unavailable; the others are fetched past it.
  session_->onLoop().prefetchBodies(*client_);
  EXPECT_TRUE(store_->messagesMissingBody("acct", 300).empty());
  EXPECT_TRUE(message(102).isBodyLoaded);
  EXPECT_EQ(message(102).text, "Hello there.\r\n");
}

// Dovecot's envelope of such a message has an empty Message-ID and no
// addresses after the huge field; the full header still has them, so the
// message keeps its conversation and its people.
TEST_F(HeaderSync, AHugeSubjectCostsNoOtherField) {
  open("huge");
  EXPECT_EQ(sync("INBOX"), (FolderExtent{2, 1, 2}));
  auto huge = message(1);
  ASSERT_NE(huge.id, 0);
  EXPECT_EQ(huge.from, (Address{"Sender 1", "sender1@example.com"}));
  EXPECT_EQ(huge.to, (std::vector<Address>{{"Alice", "alice@example.com"}}));
  EXPECT_EQ(huge.cc, (std::vector<Address>{{"Björn", "bjorn@example.com"}, {"", "ann@example.com"}, {"", "bo@example.com"}}));
  EXPECT_GT(huge.subject.size(), 10'000'000u);
  EXPECT_NE(message(2).id, 0);
}

TEST_F(HeaderSync, NewMailFlagsExpungesAndUIDValidity) {
  open("small");
  auto writer = other();
  writer->createMailbox("Lists");
  for (int n = 1; n <= 5; ++n) writer->append("INBOX", Dovecot::sampleMessage(n), {}, std::nullopt);
  EXPECT_EQ(sync("INBOX"), (FolderExtent{5, 1, 5}));

  // Unchanged: nothing new, nothing lost.
  EXPECT_EQ(sync("INBOX"), (FolderExtent{5, 1, 5}));

  writer->append("INBOX", Dovecot::sampleMessage(6), {}, std::nullopt);
  writer->select("INBOX");
  writer->storeFlags({"\\Seen", "\\Flagged"}, imap::UIDSet({2}), imap::StoreMode::add);
  writer->storeFlags({"\\Deleted"}, imap::UIDSet({3, 4}), imap::StoreMode::add);
  // A local change waits for message 4, so the server's removal waits too.
  store_->setFlagged(true, {message(4).id});
  writer->expunge(imap::UIDSet({3, 4}));
  EXPECT_EQ(sync("INBOX").maxUID, 6u);
  EXPECT_FALSE(message(2).isUnread);
  EXPECT_TRUE(message(2).isStarred);
  EXPECT_EQ(message(3).id, 0);  // deleted locally
  EXPECT_NE(message(4).id, 0);  // kept for its queued change
  EXPECT_FALSE(message(6).subject.empty());

  // A recreated mailbox has a new UIDVALIDITY: emptied and refilled.
  writer->logout();
  writer = other();
  writer->deleteMailbox("Lists");
  writer->createMailbox("Lists");
  writer->append("Lists", Dovecot::sampleMessage(20), {}, std::nullopt);
  session_->onLoop().refreshFolders(*client_);
  EXPECT_EQ(sync("Lists").count, 1);
  auto before = folder("Lists").uidValidity;
  writer->deleteMailbox("Lists");
  writer->createMailbox("Lists");
  writer->append("Lists", Dovecot::sampleMessage(21), {}, std::nullopt);
  writer->append("Lists", Dovecot::sampleMessage(22), {}, std::nullopt);
  EXPECT_EQ(sync("Lists").count, 2);
  EXPECT_NE(folder("Lists").uidValidity, before);
  EXPECT_EQ(message(20).id, 0);
}

// The flag refresh takes the server's answer group by group as it arrives:
// changes and removals in the first, a middle and the last, partial group
// all reach the store.
TEST_F(HeaderSync, TheFlagsOfAFolderLargerThanOneGroup) {
  open("many");
  sync("INBOX");
  session_->onLoop().backfill(*client_);
  ASSERT_EQ(store_->extent(folder("INBOX").id), (FolderExtent{2500, 1, 2500}));

  auto writer = other();
  writer->select("INBOX");
  writer->storeFlags({"\\Seen"}, imap::UIDSet({7, 2400}), imap::StoreMode::add);
  writer->storeFlags({"\\Flagged"}, imap::UIDSet({1500}), imap::StoreMode::add);
  writer->storeFlags({"\\Deleted"}, imap::UIDSet({1200, 2499}), imap::StoreMode::add);
  writer->expunge(imap::UIDSet({1200, 2499}));
  EXPECT_EQ(sync("INBOX"), (FolderExtent{2498, 1, 2500}));
  EXPECT_FALSE(message(7).isUnread);
  EXPECT_FALSE(message(2400).isUnread);
  EXPECT_TRUE(message(8).isUnread);
  EXPECT_TRUE(message(1500).isStarred);
  EXPECT_FALSE(message(1501).isStarred);
  EXPECT_EQ(message(1200).id, 0);
  EXPECT_EQ(message(2499).id, 0);
  EXPECT_NE(message(2500).id, 0);
}

}  // namespace
}  // namespace quillmere
