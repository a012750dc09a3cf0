/*
 * Serves access tokens from a cache and, when an entry is missing or too near expiry, joins or
 * starts a background refresh for that account. accessToken() chooses the path under lock_, then
 * waits on the shared Refresh with lock_ released, because run() needs lock_ to publish its
 * result. A per-account generation number, raised by forget(), tells a late worker that its result
 * is no longer wanted. Where both locks are held, lock_ is taken before the Refresh's own lock.
 */
#include "engine/MicrosoftTokens.h"

#include <atomic>
#include <condition_variable>
#include <exception>

#include "model/Account.h"
#include "platform/Keychain.h"
#include "platform/Log.h"

namespace quillmere {

// One refresh in flight, shared by every caller waiting for it. The first
// outcome wins: forget() settles it with a cancellation before the worker
// has finished, and the worker's later outcome is then ignored.
struct MicrosoftTokens::Refresh {
  std::mutex lock;
  std::condition_variable settledSignal;
  bool settled = false;
  std::string token;
  std::exception_ptr failure;
  std::stop_source stop;
  // Separate from settled: forget() can settle a refresh while its thread is still busy, so only
  // this flag tells that run() has returned.
  std::atomic<bool> workerEnded{false};

  void settle(std::string value, std::exception_ptr error) {
    {
      std::lock_guard guard(lock);
      if (settled) return;
      settled = true;
      token = std::move(value);
      failure = std::move(error);
    }
    settledSignal.notify_all();
  }

  std::string wait() {
    std::unique_lock guard(lock);
    // The predicate covers a settle() that came before this wait, whose notification would
    // otherwise be missed.
    settledSignal.wait(guard, [&] { return settled; });
    if (failure) std::rethrow_exception(failure);
    return token;
  }
};

MicrosoftTokens::SecretStore MicrosoftTokens::SecretStore::keychain() {
  return {[](const std::string& accountID) { return Keychain::password(accountID); },
          [](const std::string& secret, const std::string& accountID) { Keychain::setPassword(secret, accountID); }};
}

MicrosoftTokens::MicrosoftTokens(SecretStore secrets, Refresher refresher, Clock clock)
    : secrets_(std::move(secrets)), refresher_(std::move(refresher)), clock_(std::move(clock)) {
  if (!refresher_) {
    refresher_ = [](const std::string& refreshToken, std::stop_token stop) {
      return MicrosoftOAuth::refresh(refreshToken, MicrosoftOAuth::Configuration::standard(), std::move(stop));
    };
  }
}

MicrosoftTokens::~MicrosoftTokens() {
  std::list<Worker> workers;
  {
    std::lock_guard guard(lock_);
    for (auto& [accountID, refresh] : refreshing_) {
      refresh->stop.request_stop();
      refresh->settle({}, std::make_exception_ptr(MicrosoftOAuth::Failure::cancelled()));
    }
    refreshing_.clear();
    // Joined only after lock_ is released: run() takes lock_ on its way out, so a join made under
    // it would deadlock.
    workers.swap(workers_);
  }
  workers.clear();  // joins
}

MicrosoftTokens& MicrosoftTokens::shared() {
  // Never destroyed: a refresh still running at exit must not hold up the exit.
  static auto* instance = new MicrosoftTokens();
  return *instance;
}

void MicrosoftTokens::remember(const MicrosoftOAuth::Tokens& tokens, const std::string& accountID) {
  Log::registerSecret(tokens.accessToken);
  std::lock_guard guard(lock_);
  cache_[accountID] = Cached{tokens.accessToken, tokens.expiresAt};
}

void MicrosoftTokens::forget(const std::string& accountID) {
  std::lock_guard guard(lock_);
  cache_.erase(accountID);
  if (auto found = refreshing_.find(accountID); found != refreshing_.end()) {
    found->second->stop.request_stop();
    found->second->settle({}, std::make_exception_ptr(MicrosoftOAuth::Failure::cancelled()));
    refreshing_.erase(found);
  }
  // Raised even when no refresh is running. A worker started at 0 that comes back after this step
  // finds 1 and gives up its result, even if a newer refresh has meanwhile begun at 1.
  ++generation_[accountID];
}

std::string MicrosoftTokens::accessToken(const Account& account) { return accessToken(account.id); }

std::string MicrosoftTokens::accessToken(const std::string& accountID) {
  std::shared_ptr<Refresh> refresh;
  {
    std::lock_guard guard(lock_);
    if (auto cached = cache_.find(accountID);
        cached != cache_.end() && cached->second.expiresAt > clock_().adding(std::chrono::duration<double>(kMinimumRemaining).count())) {
      return cached->second.token;
    }
    if (auto running = refreshing_.find(accountID); running != refreshing_.end()) {
      refresh = running->second;
    } else {
      pruneWorkers();
      refresh = std::make_shared<Refresh>();
      refreshing_.emplace(accountID, refresh);
      const std::uint64_t generation = generationOf(accountID);
      // The thread may start at once but cannot publish until lock_ is released here. Its own
      // reference keeps the Refresh alive after forget() erases the map entry.
      workers_.push_back(Worker{refresh, std::jthread([this, accountID, generation, refresh] {
                                  run(accountID, generation, refresh);
                                  refresh->workerEnded = true;
                                })});
    }
  }
  return refresh->wait();
}

void MicrosoftTokens::run(const std::string& accountID, std::uint64_t generation,
                          const std::shared_ptr<Refresh>& refresh) {
  try {
    const std::optional<std::string> stored = secrets_.read(accountID);
    if (!stored || stored->empty()) throw MicrosoftOAuth::Failure::expired(kNoSignInMessage);
    Log::registerSecret(*stored);

    MicrosoftOAuth::Tokens tokens = refresher_(*stored, refresh->stop.get_token());

    std::lock_guard guard(lock_);
    if (generationOf(accountID) != generation) throw MicrosoftOAuth::Failure::cancelled();
    // Written under the lock so that a forget() that follows cannot be
    // overtaken by this write bringing a removed account's secret back.
    if (!tokens.refreshToken.empty() && tokens.refreshToken != *stored) {
      // A failed store is logged and goes no further, so the access token just obtained is still
      // cached and handed out.
      try {
        secrets_.write(tokens.refreshToken, accountID);
      } catch (const std::exception& error) {
        Log::sync().error("could not store the new Microsoft refresh token: %s", error.what());
      }
    }
    cache_[accountID] = Cached{tokens.accessToken, tokens.expiresAt};
    if (auto found = refreshing_.find(accountID); found != refreshing_.end() && found->second == refresh) {
      refreshing_.erase(found);
    }
    refresh->settle(tokens.accessToken, nullptr);
  } catch (const MicrosoftOAuth::Failure& failure) {
    if (failure.kind() != MicrosoftOAuth::Failure::Kind::cancelled) {
      Log::sync().error("Microsoft token refresh failed: %s", failure.what());
    }
    // The entry goes before the waiters wake, so a caller who retries at once starts a new refresh
    // instead of joining this failed one.
    dropRefreshing(accountID, generation, refresh);
    refresh->settle({}, std::current_exception());
  } catch (...) {
    dropRefreshing(accountID, generation, refresh);
    refresh->settle({}, std::current_exception());
  }
}

void MicrosoftTokens::dropRefreshing(const std::string& accountID, std::uint64_t generation,
                                     const std::shared_ptr<Refresh>& refresh) {
  std::lock_guard guard(lock_);
  if (generationOf(accountID) != generation) return;
  if (auto found = refreshing_.find(accountID); found != refreshing_.end() && found->second == refresh) {
    refreshing_.erase(found);
  }
}

// Needs lock_ held. An account that was never forgotten counts as 0 and gains no entry.
std::uint64_t MicrosoftTokens::generationOf(const std::string& accountID) const {
  auto found = generation_.find(accountID);
  return found == generation_.end() ? 0 : found->second;
}

// Needs lock_ held. Joining here cannot deadlock, because workerEnded is set after run() has
// finished with lock_. Workers still running stay listed for a later call or the destructor.
void MicrosoftTokens::pruneWorkers() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->refresh->workerEnded) {
      it = workers_.erase(it);  // joins a thread that has already returned
    } else {
      ++it;
    }
  }
}

}  // namespace quillmere
