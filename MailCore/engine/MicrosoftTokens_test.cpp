/*
 * Runs the token cache against a loopback HTTPS endpoint, an in-memory keyring and a clock that
 * moves only when a test sets it. Each test scripts the endpoint's replies, asks for tokens, and
 * then checks the value returned, the number of requests made and what was written to the keyring.
 * The request count is what tells a cached answer from a refreshed one. Where threads must
 * overlap, a handler delays or holds its reply so that the order of events is known.
 */
#include "engine/MicrosoftTokens.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "model/Account.h"
#include "platform/Log.h"
#include "tests/support/HttpsServer.h"
#include "tests/support/TestCA.h"
#include "tests/support/Thrown.h"

namespace quillmere {
namespace {

using testing::HttpsServer;
using testing::TestCA;
using Failure = MicrosoftOAuth::Failure;
using namespace std::chrono_literals;

constexpr const char* kAccount = "account-1";

// An in-memory keyring that counts writes.
struct FakeKeyring {
  std::mutex lock;
  std::map<std::string, std::string> items;
  int writes = 0;
  bool failWrites = false;

  // Both functions capture this object, so it must outlive the MicrosoftTokens built on them. They
  // lock because refreshes call them from worker threads.
  MicrosoftTokens::SecretStore store() {
    return {[this](const std::string& accountID) -> std::optional<std::string> {
              std::lock_guard guard(lock);
              auto found = items.find(accountID);
              if (found == items.end()) return std::nullopt;
              return found->second;
            },
            [this](const std::string& secret, const std::string& accountID) {
              std::lock_guard guard(lock);
              // Counted before the failure is thrown, so writes is the number of attempts, not of
              // successful stores.
              ++writes;
              if (failWrites) throw std::runtime_error("keyring locked, could not store " + secret);
              items[accountID] = secret;
            }};
  }
  std::string item(const std::string& accountID) {
    std::lock_guard guard(lock);
    // A missing account reads as an empty string and gains an entry, unlike the store's read,
    // which reports it as absent.
    return items[accountID];
  }
};

// A token endpoint on loopback whose replies the test can hold back.
class MicrosoftTokensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& ca = TestCA::shared();
    ca.trust();
    server_ = std::make_unique<HttpsServer>(ca.localhost().certificateFile, ca.localhost().keyFile);
    keyring_.items[kAccount] = "R-old";
  }

  // The OAuth configuration and the cache share the fixture's clock, so the expiry computed from a
  // reply and the check against it agree. The lambdas refer to the fixture, so the result must be
  // destroyed before it.
  std::unique_ptr<MicrosoftTokens> makeTokens() {
    MicrosoftOAuth::Configuration configuration;
    configuration.clientID = "client";
    configuration.host = "localhost:" + std::to_string(server_->port());
    configuration.timeLimit = std::chrono::seconds(30);
    configuration.clock = [this] { return now(); };
    return std::make_unique<MicrosoftTokens>(
        keyring_.store(),
        [configuration](const std::string& refreshToken, std::stop_token stop) {
          return MicrosoftOAuth::refresh(refreshToken, configuration, std::move(stop));
        },
        [this] { return now(); });
  }

  Date now() const { return Date{now_.load()}; }
  void reply(std::string body) {
    server_->setReply({.status = 200, .headers = {}, .body = std::move(body), .silent = false});
  }
  size_t requestCount() const { return server_->requests().size(); }

  // Atomic because the refresh thread reads the time while the test thread may set it.
  std::atomic<double> now_{1'800'000'000};
  FakeKeyring keyring_;
  std::unique_ptr<HttpsServer> server_;
};

// When the body throws no Failure this gives a refused one, so a check for expired or cancelled
// fails instead of passing by accident.
template <typename Body>
Failure failureOf(Body body) {
  return testing::thrown<Failure>(body).value_or(Failure::refused("none"));
}

TEST_F(MicrosoftTokensTest, ConcurrentCallersShareOneRefreshAndTheRotatedTokenIsStored) {
  // Held by shared pointer so that the handler, which runs on the server's side, keeps the counter
  // alive for itself.
  auto arrived = std::make_shared<std::atomic<int>>(0);
  server_->setHandler([arrived](const testing::RecordedRequest&) {
    ++*arrived;
    std::this_thread::sleep_for(300ms);  // long enough for every caller to be waiting
    return HttpsServer::Reply{.status = 200,
                              .headers = {},
                              .body = R"({"access_token":"AT-1","refresh_token":"R-new","expires_in":3600})",
                              .silent = false};
  });
  auto tokens = makeTokens();

  std::vector<std::future<std::string>> callers;
  for (int i = 0; i < 3; ++i) {
    // Each call needs a thread of its own, since accessToken() blocks until the shared refresh
    // settles.
    callers.push_back(std::async(std::launch::async, [&] { return tokens->accessToken(kAccount); }));
  }
  for (auto& caller : callers) EXPECT_EQ(caller.get(), "AT-1");

  EXPECT_EQ(arrived->load(), 1);
  // Can be read straight away: run() writes the keyring before it settles the refresh, so the new
  // token was stored before a caller returned.
  EXPECT_EQ(keyring_.item(kAccount), "R-new");
  EXPECT_EQ(keyring_.writes, 1);
  const auto sent = server_->requests().front().body;
  EXPECT_NE(sent.find("refresh_token=R-old"), std::string::npos) << sent;

  // Cached now: no further request, also through the account value.
  Account account;
  account.id = kAccount;
  EXPECT_EQ(tokens->accessToken(account), "AT-1");
  EXPECT_EQ(requestCount(), 1u);
}

TEST_F(MicrosoftTokensTest, ATokenIsHandedOutOnlyWithMoreThan300SecondsLeft) {
  reply(R"({"access_token":"AT-fresh"})");
  auto tokens = makeTokens();
  MicrosoftOAuth::Tokens remembered;
  remembered.accessToken = "AT-remembered";

  // 301 seconds left is more than 300, so the remembered token is served without a request.
  remembered.expiresAt = now().adding(301);
  tokens->remember(remembered, kAccount);
  EXPECT_EQ(tokens->accessToken(kAccount), "AT-remembered");
  EXPECT_EQ(requestCount(), 0u);

  // Exactly 300 seconds left is not enough, because the comparison is strict, so this call goes to
  // the endpoint.
  remembered.expiresAt = now().adding(300);
  tokens->remember(remembered, kAccount);
  EXPECT_EQ(tokens->accessToken(kAccount), "AT-fresh");
  EXPECT_EQ(requestCount(), 1u);
  // The reply gave no refresh token: the stored one stays, untouched.
  EXPECT_EQ(keyring_.writes, 0);
  EXPECT_EQ(keyring_.item(kAccount), "R-old");

  // An hour later the refreshed token is due again.
  now_ = now_ + 3600 - 300;
  // The clock moved by 3600 - 300 = 3300 seconds. A token that lasts 3600 then has exactly 300
  // left, which is refused as above.
  EXPECT_EQ(tokens->accessToken(kAccount), "AT-fresh");
  EXPECT_EQ(requestCount(), 2u);
}

TEST_F(MicrosoftTokensTest, FailuresCacheNothingAndTheNextCallTriesAgain) {
  auto tokens = makeTokens();

  keyring_.items.erase(kAccount);
  auto failure = failureOf([&] { tokens->accessToken(kAccount); });
  EXPECT_EQ(failure.kind(), Failure::Kind::expired);
  EXPECT_STREQ(failure.what(), "Microsoft needs you to sign in again. No sign-in is stored for this account.");
  keyring_.items[kAccount] = "";
  EXPECT_EQ(failureOf([&] { tokens->accessToken(kAccount); }).kind(), Failure::Kind::expired);
  // Both attempts failed on what the keyring held, before the refresher was called.
  EXPECT_EQ(requestCount(), 0u);

  keyring_.items[kAccount] = "R-old";
  reply(R"({"error":"invalid_grant","error_description":"AADSTS50173: revoked."})");
  failure = failureOf([&] { tokens->accessToken(kAccount); });
  EXPECT_EQ(failure.kind(), Failure::Kind::expired);
  // message() holds the endpoint's own description, without the sentence that what() puts before
  // it.
  EXPECT_EQ(failure.message(), "AADSTS50173: revoked.");

  reply(R"({"access_token":"AT-2"})");
  EXPECT_EQ(tokens->accessToken(kAccount), "AT-2");
  // One request was refused and one succeeded. The refused refresh left no entry behind, or the
  // second call would have joined it and received the same failure.
  EXPECT_EQ(requestCount(), 2u);
}

TEST_F(MicrosoftTokensTest, ForgetCancelsTheRefreshInFlightAndItsResultIsDropped) {
  // Shared with the handler: the first request's thread wakes to answer the
  // cancelled refresh whenever it is scheduled, maybe after the test ends.
  struct Endpoint {
    std::mutex lock;
    std::condition_variable changed;
    bool releaseFirst = false;  // guarded by lock
    int seen = 0;               // guarded by lock

    void letTheFirstGo() {
      {
        std::lock_guard guard(lock);
        releaseFirst = true;
      }
      changed.notify_all();
    }
  };
  auto endpoint = std::make_shared<Endpoint>();
  server_->setHandler([endpoint](const testing::RecordedRequest&) {
    std::unique_lock guard(endpoint->lock);
    // Numbered under the lock, so exactly one request is the first and gets held. Waiting releases
    // the lock, which lets the second request be counted and answered meanwhile.
    const int number = ++endpoint->seen;
    endpoint->changed.notify_all();
    if (number == 1) {
      endpoint->changed.wait(guard, [&] { return endpoint->releaseFirst; });
      return HttpsServer::Reply{.status = 200, .headers = {}, .body = R"({"access_token":"AT-stale","refresh_token":"R-stale"})", .silent = false};
    }
    return HttpsServer::Reply{.status = 200, .headers = {}, .body = R"({"access_token":"AT-2"})", .silent = false};
  });
  // Also when an assertion ends the test early, or the server would wait
  // for the held request for ever.
  struct LetGoAtEnd {
    std::shared_ptr<Endpoint> endpoint;
    ~LetGoAtEnd() { endpoint->letTheFirstGo(); }
  } letGoAtEnd{endpoint};
  {
    auto tokens = makeTokens();
    auto first = std::async(std::launch::async, [&] { return tokens->accessToken(kAccount); });
    {
      std::unique_lock guard(endpoint->lock);
      // Forgetting earlier could cancel the refresh before it reached the endpoint, and then there
      // would be no late reply to drop.
      endpoint->changed.wait(guard, [&] { return endpoint->seen == 1; });
    }

    tokens->forget(kAccount);
    // The waiter is let go at once, while the old request is still held.
    ASSERT_EQ(first.wait_for(2s), std::future_status::ready);
    // The failure comes from forget() settling the refresh, not from the endpoint, which has not
    // answered yet.
    EXPECT_EQ(failureOf([&] { first.get(); }).kind(), Failure::Kind::cancelled);

    // A call after forget starts a refresh of its own.
    EXPECT_EQ(tokens->accessToken(kAccount), "AT-2");

    endpoint->letTheFirstGo();
    std::this_thread::sleep_for(200ms);  // let the old refresh come back
    // Still the second refresh's token: the first worker started at generation 0 and forget()
    // raised it to 1, so AT-stale is not cached.
    EXPECT_EQ(tokens->accessToken(kAccount), "AT-2");
  }  // destruction waits for the old refresh to end
  {
    std::lock_guard guard(endpoint->lock);
    // One request for each refresh; the last call was answered from the cache.
    EXPECT_EQ(endpoint->seen, 2);
  }
  // R-stale was not stored either, since the generation check comes before the keyring write.
  EXPECT_EQ(keyring_.item(kAccount), "R-old");
  EXPECT_EQ(keyring_.writes, 0);
}

TEST_F(MicrosoftTokensTest, DifferentAccountsRefreshIndependently) {
  keyring_.items["account-2"] = "R-two";
  server_->setHandler([](const testing::RecordedRequest& request) {
    // The reply depends on the refresh token sent, so mixing up the accounts would show as a wrong
    // access token.
    const bool two = request.body.find("R-two") != std::string::npos;
    return HttpsServer::Reply{
        .status = 200, .headers = {}, .body = two ? R"({"access_token":"AT-two"})" : R"({"access_token":"AT-one"})", .silent = false};
  });
  auto tokens = makeTokens();
  auto one = std::async(std::launch::async, [&] { return tokens->accessToken(kAccount); });
  auto two = std::async(std::launch::async, [&] { return tokens->accessToken("account-2"); });
  EXPECT_EQ(one.get(), "AT-one");
  EXPECT_EQ(two.get(), "AT-two");
  // Two requests show that the second account did not join the first one's refresh.
  EXPECT_EQ(requestCount(), 2u);
}

TEST_F(MicrosoftTokensTest, TokensNeverReachALogLine) {
  Log::setMinimumLevel(Log::Level::debug);
  auto tokens = makeTokens();
  ::testing::internal::CaptureStderr();

  // A storing failure whose text holds the new refresh token, and a refusal
  // that echoes the one sent: both are logged, neither token shows.
  keyring_.failWrites = true;
  reply(R"({"access_token":"AT-secret-1","refresh_token":"R-secret-new"})");
  // The failed keyring write does not reach the caller.
  EXPECT_EQ(tokens->accessToken(kAccount), "AT-secret-1");
  EXPECT_EQ(keyring_.item(kAccount), "R-old");  // the old one stays

  // Empties the cache, so that the next call has to refresh and meets the refusal.
  tokens->forget(kAccount);
  reply(R"({"error":"invalid_request","error_description":"Malformed token R-old."})");
  // The result is ignored because only the log line it causes matters here.
  failureOf([&] { tokens->accessToken(kAccount); });

  const std::string logged = ::testing::internal::GetCapturedStderr();
  Log::setMinimumLevel(Log::Level::info);
  // These two checks come first because an empty log would pass the search for secrets without
  // proving anything.
  EXPECT_NE(logged.find("could not store"), std::string::npos) << logged;
  EXPECT_NE(logged.find("refresh failed"), std::string::npos) << logged;
  for (const char* secret : {"AT-secret-1", "R-secret-new", "R-old"}) {
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " in: " << logged;
  }
}

}  // namespace
}  // namespace quillmere
