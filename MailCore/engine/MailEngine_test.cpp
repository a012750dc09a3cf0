/*
 * Drives the engine from outside and checks the form of new message IDs, the statuses it reports
 * and what its requests leave in the store, the keyring and the settings. A StatusLog collects the
 * published maps on its own thread, so tests poll a history rather than catch a status at the
 * right moment. The fixture shares one mail server across its tests and gives each a new store.
 * Where back-off matters, a replaced SessionTiming::pause records the wait asked for and returns a
 * short one. Tests declare the log after the engine, so reading stops before the engine is
 * destroyed.
 */
#include "engine/MailEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include "engine/ConnectFailure.h"
#include "platform/Keychain.h"
#include "platform/Settings.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/Loopback.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::TestCA;

// The domain of "<UUID@domain>" whose UUID is upper-case hex in groups of
// 8-4-4-4-12; nothing for any other form.
std::optional<std::string> domainOfMessageID(const std::string& id) {
  // Only the length (36) and the places of the dashes count; a zero stands for one hex digit.
  constexpr std::string_view uuid = "00000000-0000-0000-0000-000000000000";
  // The length test comes first and keeps the index 37 of "@" in range: 36 characters plus "<",
  // "@" and ">" make 39 at least. Exactly 39 passes and gives an empty domain.
  if (id.size() < uuid.size() + 3 || id.front() != '<' || id[uuid.size() + 1] != '@' || id.back() != '>')
    return std::nullopt;
  for (size_t i = 0; i < uuid.size(); ++i) {
    char c = id[i + 1];
    bool fits = uuid[i] == '-' ? c == '-' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (!fits) return std::nullopt;
  }
  // The domain starts at 38, after "<", the UUID and "@", and leaves out the closing ">": an ID of
  // 44 characters gives substr(38, 5), enough for "c.org".
  std::string domain = id.substr(uuid.size() + 2, id.size() - uuid.size() - 3);
  if (domain.find('\n') != std::string::npos) return std::nullopt;
  return domain;
}

TEST(NewMessageID, DomainOfTheAddress) {
  struct Case {
    std::string address;
    std::string domain;
  };
  const Case cases[] = {{"me@example.com", "example.com"},
                        {"", MailEngine::kFallbackDomain},
                        {"a@b@c.org", "c.org"},
                        {"trailing@", "trailing"},
                        {"plain", "plain"}};
  for (const auto& c : cases) {
    std::string id = MailEngine::newMessageID(c.address);
    auto domain = domainOfMessageID(id);
    // Stops here on a malformed ID, since the next line dereferences the optional.
    ASSERT_TRUE(domain) << id;
    EXPECT_EQ(*domain, c.domain);
  }
}

// Reads an engine's status stream on a thread of its own.
class StatusLog {
 public:
  // Subscribes before the thread starts, so whatever the test asks of the engine after this
  // constructor is seen, and the first map is the state at this moment.
  explicit StatusLog(MailEngine& engine) : stream_(engine.statusUpdates()) {
    reader_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        // The time limit lets the loop look at the stop request about every 100 ms even when no
        // status comes.
        auto map = stream_.next(100ms);
        if (!map) continue;
        std::lock_guard guard(lock_);
        maps_.push_back(*map);
      }
    });
  }
  ~StatusLog() {
    // The thread uses the stream, the lock and the maps, so it has to end before they are
    // destroyed.
    reader_.request_stop();
    reader_.join();
  }
  // The kinds an account went through, repeats folded.
  std::vector<SyncStatus> of(const std::string& accountID) {
    std::lock_guard guard(lock_);
    std::vector<SyncStatus> seen;
    for (const auto& map : maps_) {
      auto found = map.find(accountID);
      // Compares with the last status kept, so A, A, B, A becomes A, B, A. Maps without the
      // account are skipped: a removal leaves no mark here.
      if (found != map.end() && (seen.empty() || !(seen.back() == found->second))) seen.push_back(found->second);
    }
    return seen;
  }
  // Polls every 20 ms and hands the condition the whole history since subscription, so a status
  // that came before this call can satisfy it too. The condition runs without the lock, on a copy.
  bool waitFor(const std::function<bool(const std::vector<SyncStatus>&)>& condition, std::chrono::seconds limit,
               const std::string& accountID = "acct") {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (condition(of(accountID))) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  std::vector<MailEngine::StatusMap> maps() {
    std::lock_guard guard(lock_);
    return maps_;
  }

 private:
  Stream<MailEngine::StatusMap> stream_;
  std::mutex lock_;
  std::vector<MailEngine::StatusMap> maps_;
  std::jthread reader_;
};

// The engine's destructor finishes its listeners. An empty next() could also be a timeout, which
// is why isEnded() is checked as well.
TEST(MailEngineStatus, TheStatusStreamEndsWithTheEngine) {
  auto store = std::make_shared<Store>(std::nullopt);
  auto engine = std::make_unique<MailEngine>(store);
  auto updates = engine->statusUpdates();
  EXPECT_TRUE(updates.next(1s));  // the current (empty) map
  engine.reset();
  EXPECT_FALSE(updates.next(1s));
  EXPECT_TRUE(updates.isEnded());
}

bool has(const std::vector<SyncStatus>& statuses, SyncStatus::Kind kind) {
  return std::any_of(statuses.begin(), statuses.end(), [kind](const SyncStatus& s) { return s.kind() == kind; });
}

class MailEngineDovecot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCA::shared().trust();
    testing::KeyringSession::shared();
    server_ = new Dovecot();
  }
  static void TearDownTestSuite() { delete server_; }

  void SetUp() override { store_ = std::make_shared<Store>(std::nullopt); }

  // The id matches the default account of StatusLog::waitFor.
  Account account(int port) {
    Account made;
    made.id = "acct";
    made.imapHost = Dovecot::kHost;
    made.imapPort = port;
    made.username = "alice";
    return made;
  }
  // The hook records the seconds wanted and returns the wait to use, on the sessions' threads,
  // hence the lock. Waits shrink to 20 ms until more than six are recorded; from then on one of 60
  // s or more is real, which stops endless quick retries. With 4, 8, 16, 32, 60, 60, 60 the
  // seventh is the first to last its full length.
  SessionTiming recordingPauses() {
    SessionTiming timing;
    timing.pause = [this](Duration wanted) -> Duration {
      const double seconds = std::chrono::duration<double>(wanted).count();
      std::lock_guard guard(pauseLock_);
      pauses_.push_back(seconds);
      return seconds >= 60 && pauses_.size() > 6 ? wanted : 20ms;
    };
    return timing;
  }
  std::vector<double> pauses() {
    std::lock_guard guard(pauseLock_);
    return pauses_;
  }

  static Dovecot* server_;
  testing::ScopedHome home_;
  std::shared_ptr<Store> store_;
  std::mutex pauseLock_;
  std::vector<double> pauses_;
};
Dovecot* MailEngineDovecot::server_ = nullptr;

TEST_F(MailEngineDovecot, AddSyncsThenIdlesAndIdleBringsNewMail) {
  MailEngine engine(store_);
  StatusLog log(engine);
  engine.add(account(server_->imapsPort()), "alice-password");
  // Two statuses are required so that the first, syncing, is in the history as well as the final
  // idle.
  ASSERT_TRUE(log.waitFor([](auto& s) { return s.size() >= 2 && s.back().kind() == SyncStatus::Kind::idle; }, 60s));
  EXPECT_EQ(log.of("acct").front().kind(), SyncStatus::Kind::syncing);
  EXPECT_TRUE(log.maps().front().empty());  // a new listener first gets the current (empty) map
  std::this_thread::sleep_for(500ms);       // IDLE is running and the loop parked for 60 seconds

  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = server_->imapsPort();
  // A second client delivers the message, so the engine learns of it from the server and not from
  // a request of its own.
  imap::ImapClient other(settings);
  other.connect();
  other.login("alice", "alice-password");
  auto delivered = std::chrono::steady_clock::now();
  other.append("INBOX", Dovecot::sampleMessage(4242), {}, std::nullopt);
  bool arrived = false;
  // The 10 s only end a hopeless wait; the limit that counts is the 2 s checked below.
  while (!arrived && std::chrono::steady_clock::now() - delivered < 10s) {
    arrived = !store_->messages("acct", "<message-4242@example.com>", true).empty();
    if (!arrived) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(arrived);
  // The user waits at most 2 seconds. On loopback about 0.5 s of it is
  // Dovecot's own delay before it tells IDLE clients, about 40 ms ours.
  EXPECT_LT(std::chrono::steady_clock::now() - delivered, 2s);

  engine.remove("acct");
  bool dropped = false;
  // remove() publishes the map before it returns, but the log's thread may record it a little
  // later, so this polls for up to 2 s. The secret and the rows are already gone and need no
  // polling.
  for (int i = 0; i < 200 && !dropped; ++i) {
    dropped = !log.maps().back().count("acct");
    if (!dropped) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(Keychain::password("acct"));
  EXPECT_TRUE(store_->accounts().empty());
}

TEST_F(MailEngineDovecot, WrongPasswordPausesLongAndAStoppedServerBacksOff) {
  MailEngine engine(store_, {}, recordingPauses());
  StatusLog log(engine);
  // add() stores the secret before any sign-in, so "wrong" stays in the keyring and the update
  // below can read it.
  engine.add(account(server_->imapsPort()), "wrong");
  ASSERT_TRUE(log.waitFor([](auto& s) { return has(s, SyncStatus::Kind::authFailed); }, 60s));
  EXPECT_EQ(log.of("acct").back(), SyncStatus::authFailed("The server rejected the password."));
  // The pause may be recorded after the status is published, so this waits up to 2 s for it.
  ASSERT_TRUE([&] {
    for (int i = 0; i < 100 && pauses().empty(); ++i) std::this_thread::sleep_for(20ms);
    return !pauses().empty();
  }());
  EXPECT_EQ(pauses().front(), 300);

  // Replacing the account's settings replaces the session.
  {
    std::lock_guard guard(pauseLock_);
    // Emptying the list also restarts the hook's count of six, so the waits of the back-off below
    // are shortened again.
    pauses_.clear();
  }
  Account unreachable = account(testing::unusedLoopbackPort());
  unreachable.imapHost = "127.0.0.1";
  engine.update(unreachable, std::nullopt);
  ASSERT_TRUE(log.waitFor([](auto& s) { return has(s, SyncStatus::Kind::offline); }, 60s));
  EXPECT_EQ(log.of("acct").back(), SyncStatus::offline("127.0.0.1 could not be reached."));
  for (int i = 0; i < 200 && pauses().size() < 5; ++i) std::this_thread::sleep_for(20ms);
  auto seen = pauses();
  ASSERT_GE(seen.size(), 5u);
  // The wait doubles from 4 s and is capped: 60 follows 32 instead of 64. Waited in full these
  // would take 120 s.
  EXPECT_EQ(std::vector<double>(seen.begin(), seen.begin() + 5), (std::vector<double>{4, 8, 16, 32, 60}));
}

TEST_F(MailEngineDovecot, AKeyringThatCannotBeReachedIsAskedAgainUntilItAnswers) {
  // Atomic because the engine's thread reads it in the hook while the test sets it; declared
  // before the engine, it also outlives it.
  std::atomic<bool> waitLong = false;
  SessionTiming timing;
  timing.pause = [&](Duration wanted) -> Duration {
    {
      std::lock_guard guard(pauseLock_);
      pauses_.push_back(std::chrono::duration<double>(wanted).count());
    }
    return waitLong ? std::chrono::hours(1) : std::chrono::milliseconds(20);
  };
  // The secret has to be stored while the keyring still answers; calls are refused only from
  // further down, before start() first looks it up.
  Keychain::setPassword("alice-password", "acct");
  store_->saveAccount(account(server_->imapsPort()));
  testing::KeyringSession::shared().refuseEveryCall(true);
  MailEngine engine(store_, {}, timing);
  StatusLog log(engine);
  engine.start();
  const auto unreachable = SyncStatus::offline(MailEngine::kKeyringUnreachable);
  ASSERT_TRUE(log.waitFor([&](auto& s) { return !s.empty() && s.back() == unreachable; }, 10s));
  // Asked again and again, ever less often.
  ASSERT_TRUE(log.waitFor([&](auto&) { return pauses().size() >= 3; }, 10s));
  const auto seen = pauses();
  // keyringRetryDelay gives 2 << 0, 2 << 1 and 2 << 2 seconds for the first three attempts.
  EXPECT_EQ(std::vector<double>(seen.begin(), seen.begin() + 3), (std::vector<double>{2, 4, 8}));

  // A keyring that answers now is asked at the next nudge, not an hour later.
  waitLong = true;
  // Gives a 20 ms wait in progress time to run out, so the next one lasts an hour. Were the
  // keyring to answer before that, an ordinary retry could find it and the nudge would prove
  // nothing.
  std::this_thread::sleep_for(200ms);
  testing::KeyringSession::shared().refuseEveryCall(false);
  // No session exists yet; the raised nudge count alone ends the wait and has the lookup repeated.
  engine.nudge(std::nullopt, false);
  EXPECT_TRUE(log.waitFor([](auto& s) { return !s.empty() && s.back().kind() == SyncStatus::Kind::idle; }, 60s));
  // A keyring out of reach must not be reported as a missing password at any point in the history.
  for (const auto& status : log.of("acct")) EXPECT_NE(status.kind(), SyncStatus::Kind::authFailed);
}

TEST_F(MailEngineDovecot, MissingSecretAndNoSession) {
  MailEngine engine(store_);
  StatusLog log(engine);
  Account stored = account(server_->imapsPort());
  stored.id = "no-secret";
  // Saved straight to the store, without add(), so the keyring holds no secret for this id.
  store_->saveAccount(stored);
  engine.start();
  ASSERT_TRUE(log.waitFor([](auto& s) { return !s.empty(); }, 10s, "no-secret"));
  EXPECT_EQ(log.of("no-secret").back(),
            SyncStatus::authFailed("The password for this account is missing from your keyring."));
  FolderRecord folder;
  folder.accountID = "no-secret";
  folder.path = "Lists";
  EXPECT_THROW(engine.createFolder("no-secret", "x", std::nullopt), ConnectFailure);
  EXPECT_THROW(engine.deleteFolder(folder), ConnectFailure);
  // Without a session the folder is still written to the settings, as account id, "|" and path.
  // The second call shows that an entry already there is not added again.
  engine.openFolder(folder);
  engine.openFolder(folder);
  EXPECT_EQ(Settings::standard().stringList(AccountSession::kSyncedFoldersKey),
            std::vector<std::string>{"no-secret|Lists"});
}

}  // namespace
}  // namespace quillmere
