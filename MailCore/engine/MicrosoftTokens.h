#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/MicrosoftOAuth.h"
#include "model/Date.h"

namespace quillmere {

struct Account;

// Hands out valid Microsoft access tokens for accounts that sign in with
// Microsoft. Access tokens stay in memory; the refresh token lives only in the
// account's keyring item, which account setup fills. A cached token is handed
// out while more than 300 seconds remain; otherwise one refresh per account
// runs at a time, on a thread of its own, and every caller that asks
// meanwhile waits for that same refresh. forget() wins over a refresh in
// flight: its waiters fail at once and its result is dropped.
// Any thread. Destruction waits for refreshes still talking to the endpoint.
class MicrosoftTokens {
 public:
  static constexpr std::chrono::seconds kMinimumRemaining{300};
  static constexpr const char* kNoSignInMessage = "No sign-in is stored for this account.";

  // Where refresh tokens are kept: the keyring, or a stand-in in tests.
  struct SecretStore {
    std::function<std::optional<std::string>(const std::string& accountID)> read;
    // May throw; a failed write keeps the old refresh token.
    std::function<void(const std::string& secret, const std::string& accountID)> write;

    static SecretStore keychain();
  };
  // Trades a refresh token for tokens: MicrosoftOAuth::refresh with the
  // settings' configuration unless a test gives another.
  using Refresher = std::function<MicrosoftOAuth::Tokens(const std::string& refreshToken, std::stop_token stop)>;

  explicit MicrosoftTokens(SecretStore secrets = SecretStore::keychain(), Refresher refresher = {},
                           Clock clock = systemClock());
  ~MicrosoftTokens();
  MicrosoftTokens(const MicrosoftTokens&) = delete;
  MicrosoftTokens& operator=(const MicrosoftTokens&) = delete;

  // The process's one instance, made on first use and never destroyed.
  static MicrosoftTokens& shared();

  // Caches the access token of a fresh sign-in. Touches nothing else.
  void remember(const MicrosoftOAuth::Tokens& tokens, const std::string& accountID);
  // Drops the account's cached token and cancels its refresh in flight. The
  // keyring item is left to the caller.
  void forget(const std::string& accountID);

  // A token valid for more than 300 seconds, refreshing first when needed.
  // Blocks while a refresh runs. Throws MicrosoftOAuth::Failure: expired when
  // no refresh token is stored or Microsoft refuses it, cancelled when the
  // account is forgotten meanwhile, refused or network as the refresh gives.
  std::string accessToken(const Account& account);
  std::string accessToken(const std::string& accountID);

 private:
  struct Cached {
    std::string token;
    Date expiresAt;
  };
  struct Refresh;

  void run(const std::string& accountID, std::uint64_t generation, const std::shared_ptr<Refresh>& refresh);
  std::uint64_t generationOf(const std::string& accountID) const;
  void dropRefreshing(const std::string& accountID, std::uint64_t generation, const std::shared_ptr<Refresh>& refresh);
  void pruneWorkers();

  SecretStore secrets_;
  Refresher refresher_;
  Clock clock_;

  mutable std::mutex lock_;
  std::map<std::string, Cached, std::less<>> cache_;
  std::map<std::string, std::shared_ptr<Refresh>, std::less<>> refreshing_;
  std::map<std::string, std::uint64_t, std::less<>> generation_;
  struct Worker {
    std::shared_ptr<Refresh> refresh;
    std::jthread thread;
  };
  std::list<Worker> workers_;
};

}  // namespace quillmere
