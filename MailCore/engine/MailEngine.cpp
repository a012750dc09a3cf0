#include "engine/MailEngine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <stop_token>
#include <thread>
#include <utility>

#include "engine/ConnectFailure.h"
#include "engine/MicrosoftTokens.h"
#include "engine/SessionOutgoing.h"
#include "model/UUID.h"
#include "platform/Keychain.h"
#include "platform/Log.h"
#include "store/Store.h"

namespace quillmere {

struct MailEngine::Shared {
  // State below is protected by lock.
  std::mutex lock;
  std::map<std::string, std::shared_ptr<AccountSession>> sessions;
  StatusMap statuses;
  std::map<std::string, std::string> currentSessionTokens;
  std::map<std::string, std::shared_future<void>> lifecycle;
  std::map<std::string, Stream<StatusMap>::Producer> listeners;
  std::map<std::string, Stream<std::string>::Producer> noticeListeners;
  // Raised for an account by every start, replacement and removal, so a
  // start still reading the keyring knows when it has been overtaken.
  std::map<std::string, std::uint64_t> starts;
  std::uint64_t nudges = 0;  // raised by every nudge: the keyring is asked again at once
  bool closing = false;      // the engine is going: nothing starts any more
  // Signalled whenever starts, nudges or closing change.
  std::condition_variable changed;

  // Ends keyring lookups still waiting when the engine goes.
  std::stop_source stopping;

  // A session for the account, not started, reporting here; and its token.
  static std::pair<std::shared_ptr<AccountSession>, std::string> newSession(
      const std::shared_ptr<Shared>& self, const Account& account, const std::string& secret,
      const std::shared_ptr<Store>& store, const OutgoingFactory& outgoing, const SessionTiming& timing);
  // The missing-password (or Microsoft sign-in) status of the account.
  void reportMissingSecret(const Account& account);
  // Waits `length`, less when the engine is nudged; false when the start
  // `start` of the account was overtaken or the engine is going meanwhile.
  bool waitToAskAgain(const std::string& accountID, std::uint64_t start, Duration length) {
    std::unique_lock guard(lock);
    const std::uint64_t seen = nudges;
    auto overtaken = [&] { return closing || starts[accountID] != start; };
    changed.wait_for(guard, length, [&] { return overtaken() || nudges != seen; });
    return !overtaken();
  }

  void publish() {
    StatusMap copy;
    std::vector<Stream<StatusMap>::Producer> sinks;
    {
      std::lock_guard guard(lock);
      copy = statuses;
      for (const auto& [id, sink] : listeners) sinks.push_back(sink);
    }
    for (const auto& sink : sinks) sink.yield(copy);
  }

  void notify(const std::string& sentence) {
    std::vector<Stream<std::string>::Producer> sinks;
    {
      std::lock_guard guard(lock);
      for (const auto& [id, sink] : noticeListeners) sinks.push_back(sink);
    }
    for (const auto& sink : sinks) sink.yield(sentence);
  }

  // A status with a token that is no longer the account's current one
  // comes from a replaced or removed session and is dropped.
  void setStatus(const SyncStatus& status, const std::string& accountID, const std::optional<std::string>& token) {
    {
      std::lock_guard guard(lock);
      if (token) {
        auto current = currentSessionTokens.find(accountID);
        if (current == currentSessionTokens.end() || current->second != *token) return;
      }
      statuses[accountID] = status;
    }
    publish();
  }
};

namespace {

std::string textualForm(const SyncStatus& status) {
  switch (status.kind()) {
    case SyncStatus::Kind::idle: return "idle";
    case SyncStatus::Kind::syncing: return "syncing";
    case SyncStatus::Kind::offline: return "offline(\"" + status.message() + "\")";
    case SyncStatus::Kind::authFailed: return "authFailed(\"" + status.message() + "\")";
  }
  return "idle";
}

ConnectFailure notConnected() { return ConnectFailure::other("This account is not connected."); }

// How long a start waits before asking a keyring that could not be reached
// again: 2 s, doubling up to 30 s.
Duration keyringRetryDelay(int attempt) {
  return std::chrono::seconds(std::min(30, 2 << std::min(attempt, 4)));
}

// Runs `work` on a thread of its own; the future ends with it.
std::shared_future<void> task(std::function<void()> work) {
  return std::async(std::launch::async, std::move(work)).share();
}

}  // namespace

MailEngine::MailEngine(std::shared_ptr<Store> store, OutgoingFactory outgoing, SessionTiming timing)
    : store_(std::move(store)), outgoing_(std::move(outgoing)), timing_(std::move(timing)), shared_(std::make_shared<Shared>()) {}

MailEngine::~MailEngine() {
  sendTimer_.reset();  // no wake-up runs while the sessions stop
  shared_->stopping.request_stop();
  std::map<std::string, std::shared_ptr<AccountSession>> sessions;
  std::map<std::string, std::shared_future<void>> lifecycle;
  std::map<std::string, Stream<StatusMap>::Producer> listeners;
  std::map<std::string, Stream<std::string>::Producer> noticeListeners;
  {
    std::lock_guard guard(shared_->lock);
    shared_->closing = true;
    shared_->changed.notify_all();
    sessions.swap(shared_->sessions);
    lifecycle.swap(shared_->lifecycle);
    listeners.swap(shared_->listeners);
    noticeListeners.swap(shared_->noticeListeners);
    shared_->currentSessionTokens.clear();
  }
  for (auto& [id, running] : lifecycle) running.wait();
  for (auto& [id, session] : sessions) session->stop();
  // No status follows once the engine is gone.
  for (auto& [id, listener] : listeners) listener.finish();
  for (auto& [id, listener] : noticeListeners) listener.finish();
}

void MailEngine::start() {
  std::vector<Account> accounts;
  try {
    accounts = store_->accounts();
  } catch (...) {
  }
  for (const auto& account : accounts) startWhenSecretReads(account);
}

// The keyring can keep a caller waiting (an unlock prompt, a Secret Service
// that never answers) or not be there at all yet (a desktop whose keyring
// daemon starts after us): the secret is read on the account's lifecycle
// task, so the caller goes on at once, and a keyring that cannot be reached
// is asked again until it answers.
void MailEngine::startWhenSecretReads(const Account& account) {
  std::lock_guard guard(shared_->lock);
  const std::uint64_t start = ++shared_->starts[account.id];
  shared_->changed.notify_all();
  std::optional<std::shared_future<void>> previous;
  if (auto last = shared_->lifecycle.find(account.id); last != shared_->lifecycle.end()) previous = last->second;
  shared_->lifecycle[account.id] = task([this, account, start, previous, stop = shared_->stopping.get_token()] {
    if (previous) previous->wait();
    auto current = [&] {
      std::lock_guard guard(shared_->lock);
      return !shared_->closing && shared_->starts[account.id] == start;
    };
    Keychain::Lookup found;
    for (int attempt = 0;; ++attempt) {
      found = Keychain::lookup(account.id, stop);
      if (!current()) return;
      if (found.outcome != Keychain::Lookup::Outcome::unreachable) break;
      shared_->setStatus(SyncStatus::offline(kKeyringUnreachable), account.id, std::nullopt);
      if (!shared_->waitToAskAgain(account.id, start, timing_.pause(keyringRetryDelay(attempt)))) return;
    }
    if (found.outcome == Keychain::Lookup::Outcome::missing) {
      shared_->reportMissingSecret(account);
      return;
    }
    auto [created, token] = Shared::newSession(shared_, account, found.secret, store_, outgoing_, timing_);
    std::shared_ptr<AccountSession> replaced;
    {
      std::lock_guard guard(shared_->lock);
      if (shared_->closing || shared_->starts[account.id] != start) return;  // dropped before it started
      if (auto old = shared_->sessions.find(account.id); old != shared_->sessions.end()) replaced = old->second;
      shared_->sessions[account.id] = created;
      shared_->currentSessionTokens[account.id] = token;
    }
    if (replaced) replaced->stop();
    created->start();  // does nothing once the session was stopped
  });
}

void MailEngine::Shared::reportMissingSecret(const Account& account) {
  Log::sync().error("no password in keyring for account");
  setStatus(SyncStatus::authFailed(account.authKind == AuthKind::microsoftOAuth
                                       ? "This account needs you to sign in to Microsoft again."
                                       : "The password for this account is missing from your keyring."),
            account.id, std::nullopt);
}

std::pair<std::shared_ptr<AccountSession>, std::string> MailEngine::Shared::newSession(
    const std::shared_ptr<Shared>& self, const Account& account, const std::string& secret,
    const std::shared_ptr<Store>& store, const OutgoingFactory& outgoing, const SessionTiming& timing) {
  Log::sync().info("starting session for %s account", std::string(rawValue(account.provider)).c_str());
  std::string token = UUID::random().uuidString();
  std::weak_ptr<Shared> weak = self;
  auto report = [weak, accountID = account.id, token](const SyncStatus& status) {
    Log::sync().info("status: %s", textualForm(status).c_str());
    if (auto shared = weak.lock()) shared->setStatus(status, accountID, token);
  };
  auto created = std::make_shared<AccountSession>(account, secret, store, report,
                                                  outgoing ? outgoing() : std::make_shared<SessionOutgoing>(), timing);
  created->setNotice([weak](const std::string& sentence) {
    Log::sync().info("notice: %s", sentence.c_str());
    if (auto shared = weak.lock()) shared->notify(sentence);
  });
  return {std::move(created), std::move(token)};
}

void MailEngine::add(const Account& account, const std::string& password) {
  Keychain::setPassword(password, account.id);
  store_->saveAccount(account);
  startSession(account, password);
}

void MailEngine::update(const Account& account, const std::optional<std::string>& password) {
  if (password) Keychain::setPassword(*password, account.id);
  store_->saveAccount(account);
  startSession(account, std::nullopt);
}

void MailEngine::updateIdentity(const Account& account) {
  Account merged = account;
  for (const auto& stored : store_->accounts()) {
    if (stored.id == account.id) merged = stored;
  }
  merged.name = account.name;
  merged.displayName = account.displayName;
  merged.signature = account.signature;
  merged.aliases = account.aliases;
  store_->saveAccount(merged);
  if (auto running = session(account.id)) running->updateIdentity(merged);
}

void MailEngine::startSession(const Account& account, const std::optional<std::string>& password) {
  std::optional<std::string> secret = password;
  if (!secret) {
    auto found = Keychain::lookup(account.id);
    if (found.outcome == Keychain::Lookup::Outcome::unreachable) return startWhenSecretReads(account);
    if (found.outcome == Keychain::Lookup::Outcome::missing) return shared_->reportMissingSecret(account);
    secret = std::move(found.secret);
  }
  auto [created, token] = Shared::newSession(shared_, account, *secret, store_, outgoing_, timing_);
  std::lock_guard guard(shared_->lock);
  ++shared_->starts[account.id];  // a start still reading the keyring gives way
  shared_->changed.notify_all();
  std::shared_ptr<AccountSession> replaced;
  if (auto old = shared_->sessions.find(account.id); old != shared_->sessions.end()) replaced = old->second;
  shared_->sessions[account.id] = created;
  shared_->currentSessionTokens[account.id] = token;
  std::optional<std::shared_future<void>> previous;
  if (auto last = shared_->lifecycle.find(account.id); last != shared_->lifecycle.end()) previous = last->second;
  shared_->lifecycle[account.id] = task([previous, replaced, created] {
    if (previous) previous->wait();
    if (replaced) replaced->stop();
    created->start();  // does nothing once the session was stopped
  });
}

std::shared_ptr<AccountSession> MailEngine::session(const std::string& accountID) {
  std::lock_guard guard(shared_->lock);
  auto found = shared_->sessions.find(accountID);
  return found == shared_->sessions.end() ? nullptr : found->second;
}

void MailEngine::remove(const std::string& accountID) {
  MicrosoftTokens::shared().forget(accountID);
  std::shared_future<void> stopping;
  {
    std::lock_guard guard(shared_->lock);
    ++shared_->starts[accountID];
    shared_->changed.notify_all();
    shared_->statuses.erase(accountID);
    shared_->currentSessionTokens.erase(accountID);
    std::shared_ptr<AccountSession> removed;
    if (auto found = shared_->sessions.find(accountID); found != shared_->sessions.end()) {
      removed = found->second;
      shared_->sessions.erase(found);
    }
    std::optional<std::shared_future<void>> previous;
    if (auto last = shared_->lifecycle.find(accountID); last != shared_->lifecycle.end()) previous = last->second;
    stopping = task([previous, removed] {
      if (previous) previous->wait();
      if (removed) removed->stop();
    });
    shared_->lifecycle[accountID] = stopping;
  }
  stopping.wait();
  // Rows first: should deleting them fail, the secret stays and the account
  // still signs in; the secret goes only once the rows are gone.
  try {
    store_->deleteAccount(accountID);
  } catch (...) {
    shared_->publish();
    throw;
  }
  Keychain::deletePassword(accountID);
  shared_->publish();
}

void MailEngine::nudge(const std::optional<std::string>& accountID, bool fullSync) {
  std::vector<std::shared_ptr<AccountSession>> targets;
  {
    std::lock_guard guard(shared_->lock);
    ++shared_->nudges;  // an account waiting for the keyring asks again now
    shared_->changed.notify_all();
    auto found = accountID ? shared_->sessions.find(*accountID) : shared_->sessions.end();
    if (found != shared_->sessions.end()) {
      targets.push_back(found->second);
    } else {
      for (const auto& [id, running] : shared_->sessions) targets.push_back(running);
    }
  }
  for (const auto& target : targets) target->wake(fullSync);
}

void MailEngine::scheduleSend(const std::string& accountID, Date at) {
  auto target = session(accountID);
  if (!target) return;
  auto delay = std::chrono::duration<double>(std::max(0.0, at.secondsSince(timing_.now())) + 0.05);
  // Held weakly: a session removed meanwhile has nothing left to wake, and
  // the timer must not keep it alive and tear it down on its own thread.
  std::weak_ptr<AccountSession> weak = target;
  sendTimer_->after(std::chrono::duration_cast<WakeTimer::Clock::duration>(delay), [weak] {
    if (auto session = weak.lock()) session->wake(false);
  });
}

void MailEngine::openFolder(const FolderRecord& folder) {
  std::string entry = folder.accountID + "|" + folder.path;
  AccountSession::editSyncedFolders([&](std::vector<std::string>& entries) {
    if (std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
  });
  if (auto target = session(folder.accountID)) {
    target->follow(folder.path);
    target->wake(true);
  }
}

void MailEngine::loadBody(const std::string& accountID, std::int64_t messageRowID) {
  if (auto target = session(accountID)) target->requestBody(messageRowID);
}

std::string MailEngine::attachmentData(const std::string& accountID, std::int64_t messageRowID,
                                       const AttachmentInfo& attachment) {
  auto target = session(accountID);
  if (!target) throw notConnected();
  return target->attachmentData(messageRowID, attachment);
}

std::string MailEngine::createFolder(const std::string& accountID, const std::string& name,
                                     const std::optional<FolderRecord>& parent) {
  auto target = session(accountID);
  if (!target) throw notConnected();
  AccountSession::FolderChange change =
      AccountSession::Create{name, parent ? std::optional<std::string>(parent->path) : std::nullopt};
  return target->perform([change](AccountSession& s, imap::ImapClient& client) { return s.onLoop().applyFolderChange(change, client); });
}

std::string MailEngine::renameFolder(const FolderRecord& folder, const std::string& name) {
  auto target = session(folder.accountID);
  if (!target) throw notConnected();
  AccountSession::FolderChange change = AccountSession::Rename{folder.path, name};
  return target->perform([change](AccountSession& s, imap::ImapClient& client) { return s.onLoop().applyFolderChange(change, client); });
}

void MailEngine::deleteFolder(const FolderRecord& folder) {
  auto target = session(folder.accountID);
  if (!target) throw notConnected();
  AccountSession::FolderChange change = AccountSession::Delete{folder.path};
  target->perform([change](AccountSession& s, imap::ImapClient& client) { return s.onLoop().applyFolderChange(change, client); });
}

void MailEngine::addLabel(const FolderRecord& label, const std::vector<std::int64_t>& messageRowIDs) {
  auto target = session(label.accountID);
  if (!target) throw notConnected();
  target->addLabel(label, messageRowIDs);
  openFolder(label);
}

void MailEngine::removeLabel(const FolderRecord& label, const std::vector<std::int64_t>& messageRowIDs) {
  auto target = session(label.accountID);
  if (!target) throw notConnected();
  target->removeLabel(label, messageRowIDs);
}

namespace {

// A stream's listener leaves its map once the stream is cancelled, if the
// engine's shared state is still there.
template <class Producer, class SharedState, class Listeners>
void forgetWhenCancelled(Producer& producer, const std::shared_ptr<SharedState>& shared, std::string id,
                         Listeners SharedState::*listeners) {
  std::weak_ptr<SharedState> weak = shared;
  producer.onCancel([weak, id = std::move(id), listeners] {
    if (auto state = weak.lock()) {
      std::lock_guard guard(state->lock);
      (state.get()->*listeners).erase(id);
    }
  });
}

}  // namespace

Stream<MailEngine::StatusMap> MailEngine::statusUpdates() {
  auto [stream, producer] = Stream<StatusMap>::make();
  std::string id = UUID::random().uuidString();
  StatusMap current;
  {
    std::lock_guard guard(shared_->lock);
    shared_->listeners.emplace(id, producer);
    current = shared_->statuses;
  }
  producer.yield(std::move(current));
  forgetWhenCancelled(producer, shared_, id, &Shared::listeners);
  return std::move(stream);
}

Stream<std::string> MailEngine::notices() {
  auto [stream, producer] = Stream<std::string>::make();
  std::string id = UUID::random().uuidString();
  {
    std::lock_guard guard(shared_->lock);
    shared_->noticeListeners.emplace(id, producer);
  }
  forgetWhenCancelled(producer, shared_, id, &Shared::noticeListeners);
  return std::move(stream);
}

std::string MailEngine::newMessageID(const std::string& address) { return MessageBuilder::newMessageID(address); }

}  // namespace quillmere
