// The session's lifecycle, wake-ups, job queue and loop.
#include "engine/AccountSession.h"

#include <cassert>
#include <chrono>
#include <future>

#include "engine/ConnectFailure.h"
#include "engine/FolderGone.h"
#include "engine/UserMessage.h"
#include "platform/FreedMemory.h"
#include "platform/Log.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using std::chrono::seconds;

constexpr Duration kFullSyncInterval = seconds(120);
constexpr Duration kRegularPause = seconds(60);
constexpr Duration kRejectedDelay = seconds(300);
constexpr Duration kFirstBackOff = seconds(2);
constexpr Duration kLongestBackOff = seconds(60);
// Passes in a row that may end on a folder gone from the server before the
// loop counts it as a failed pass.
constexpr int kFolderGoneRetries = 3;

// The server ended the connection with BYE.
bool isClosedByServer(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const imap::ImapError& imapError) {
    return imapError.kind() == imap::ImapError::Kind::bye;
  } catch (...) {
    return false;
  }
}

bool isSignInRejection(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ConnectFailure& failure) {
    return failure.kind() == ConnectFailure::Kind::rejected;
  } catch (const imap::ImapError& imapError) {
    return imapError.kind() == imap::ImapError::Kind::loginFailed ||
           imapError.kind() == imap::ImapError::Kind::authenticationFailed;
  } catch (...) {
    return false;
  }
}

std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

AccountSession::AccountSession(Account account, std::string password, std::shared_ptr<Store> store, Report report,
                               std::shared_ptr<OutgoingWork> outgoing, SessionTiming timing)
    : store_(std::move(store)),
      password_(std::move(password)),
      report_(std::move(report)),
      outgoing_(outgoing ? std::move(outgoing) : std::make_shared<NoOutgoingWork>()),
      timing_(std::move(timing)),
      account_(std::move(account)) {
  Log::registerSecret(password_);
}

AccountSession::~AccountSession() { stop(); }

void AccountSession::start() {
  std::lock_guard guard(lock_);
  if (started_ || isCancelled()) return;
  started_ = true;
  loop_ = std::jthread([this](std::stop_token) { run(loopStop_.get_token()); });
}

void AccountSession::stop() {
  std::lock_guard stopping(stopLock_);
  {
    std::lock_guard guard(lock_);
    loopStop_.request_stop();
    if (activeClient_) activeClient_->cancel();
    parked_ = false;
  }
  wakeUp_.notify_all();
  // Nothing on the loop holds a reference to its own session (jobs and the
  // outgoing steps get a plain reference, the IDLE watcher and the engine's
  // timer none that outlives a call), so the last release, and with it this
  // stop, never runs on the loop and the join always has a thread to wait for.
  assert(loop_.get_id() != std::this_thread::get_id() && "an account session stopped from its own loop");
  if (loop_.joinable()) loop_.join();
  failJobs(std::make_exception_ptr(ConnectFailure::other("This account was disconnected. Try again.")));
  closeConnection();
}

void AccountSession::wake(bool fullSync) {
  {
    std::lock_guard guard(lock_);
    if (fullSync) wantsFullSync_ = true;
    changesWaiting_ = true;
    if (parked_) {
      parked_ = false;
    } else {
      wakePending_ = true;
    }
  }
  wakeUp_.notify_all();
}

void AccountSession::requestBody(std::int64_t messageRowID) {
  {
    std::lock_guard guard(lock_);
    if (std::find(urgentBodies_.begin(), urgentBodies_.end(), messageRowID) == urgentBodies_.end()) {
      urgentBodies_.push_back(messageRowID);
    }
  }
  wake(false);
}

void AccountSession::updateIdentity(const Account& account) {
  std::lock_guard guard(lock_);
  account_.name = account.name;
  account_.displayName = account.displayName;
  account_.signature = account.signature;
  account_.aliases = account.aliases;
}

Account AccountSession::account() const {
  std::lock_guard guard(lock_);
  return account_;
}

std::vector<FolderRecord> AccountSession::folders() const {
  std::lock_guard guard(lock_);
  return folders_;
}

// ---- Jobs -------------------------------------------------------------------

std::string AccountSession::perform(Operation operation) {
  auto promise = std::make_shared<std::promise<std::string>>();
  auto result = promise->get_future();
  // The loop runs jobs on this session, so it is alive while a job runs;
  // holding no reference here keeps the last one with the engine or caller,
  // whose release then joins the loop from outside it.
  Job job{
      [this, promise, operation = std::move(operation)](imap::ImapClient& client) {
        try {
          promise->set_value(operation(*this, client));
        } catch (...) {
          promise->set_exception(std::current_exception());
        }
      },
      [promise](std::exception_ptr error) { promise->set_exception(std::move(error)); },
  };
  {
    std::lock_guard guard(lock_);
    if (isCancelled()) throw ConnectFailure::other("This account is not connected.");
    jobs_.push_back(std::move(job));
  }
  wake(false);
  return result.get();
}

void AccountSession::failJobs(std::exception_ptr error) {
  std::deque<Job> failing;
  {
    std::lock_guard guard(lock_);
    failing.swap(jobs_);
  }
  for (auto& job : failing) job.fail(error);
}

AccountSession::OnLoop AccountSession::onLoop() {
  [[maybe_unused]] auto loopThread = loopThread_.load();  // read only by the assertion
  assert((loopThread == std::thread::id() || loopThread == std::this_thread::get_id()) &&
         "an account session's loop steps used off its loop");
  return OnLoop(*this);
}

// ---- The loop -----------------------------------------------------------------

void AccountSession::run(std::stop_token stop) {
  loopThread_ = std::this_thread::get_id();
  Duration delay = kFirstBackOff;
  int foldersGone = 0;
  bool retriedClosed = false;
  while (!stop.stop_requested()) {
    bool connecting = true;
    bool reused = false;
    try {
      pass(connecting, reused);
      delay = kFirstBackOff;
      foldersGone = 0;
      retriedClosed = false;
    } catch (const FolderGone& gone) {
      if (stop.stop_requested()) return;
      // Another client renamed or deleted a folder the pass went to: the
      // folder list is new, and the next pass goes on without it at once.
      // Only a server that keeps changing its list under us is a failure.
      if (++foldersGone <= kFolderGoneRetries) {
        Log::sync().info("pass restarted: %s", gone.what());
        continue;
      }
      failed(std::current_exception(), connecting, delay);
      continue;
    } catch (...) {
      if (stop.stop_requested()) return;
      // A server closes a connection it kept open for us when another client
      // renames or deletes the folder it had selected ("BYE Selected mailbox
      // was deleted"), or after a while: the connection is gone, not the
      // server. One new connection at once before the account shows offline.
      if (reused && !retriedClosed && isClosedByServer(std::current_exception())) {
        retriedClosed = true;
        Log::sync().info("the server closed the connection; connecting again");
        closeConnection();
        continue;
      }
      failed(std::current_exception(), connecting, delay);
      continue;
    }
    if (stop.stop_requested()) return;
    {
      std::lock_guard guard(lock_);
      if (wakePending_) {
        wakePending_ = false;
        continue;
      }
    }
    pause(kRegularPause);
  }
}

void AccountSession::pass(bool& connecting, bool& reused) {
  auto throwIfCancelled = [this] {
    if (isCancelled()) throw CancelledError();
  };
  reused = server_ && server_->isConnected();
  imap::ImapClient& client = connect();
  connecting = false;
  report_(SyncStatus::syncing());
  {
    // Every pass pushes, sends and uploads once, before the queued jobs.
    std::lock_guard guard(lock_);
    changesWaiting_ = true;
  }
  serviceWaitingWork(client);

  bool full;
  {
    std::lock_guard guard(lock_);
    full = wantsFullSync_ || timing_.now().secondsSince(lastFullSync_) > std::chrono::duration<double>(kFullSyncInterval).count();
    wantsFullSync_ = false;
  }
  // A new connection has just listed them. Otherwise folders other clients
  // renamed, deleted or made are found here, at most every full pass.
  if (full && reused) refreshFolders(client);
  auto extra = followed();
  for (const auto& folder : folders()) {
    throwIfCancelled();
    if (!full && folder.role != FolderRole::inbox) continue;
    if (folder.role == FolderRole::other && !extra.count(folder.path)) continue;
    if (!serverPaths_.count(folder.path)) continue;
    syncFolder(folder, client);
    serviceWaitingWork(client);
  }
  if (full) lastFullSync_ = timing_.now();
  report_(SyncStatus::idle());
  throwIfCancelled();
  // The bodies and the older headers are the pass's large work. What they
  // fetched, decoded and stored (and the page caches their commits emptied)
  // is dropped once each ends, but stays in the C library's arenas of the
  // threads that did it: on a first sync, a hundred megabytes.
  prefetchBodies(client);
  returnFreedMemory();
  if (full) {
    backfill(client);
    returnFreedMemory();
  }
  throwIfCancelled();
  startIdle(client);
  report_(SyncStatus::idle());
}

void AccountSession::failed(std::exception_ptr error, bool whileConnecting, Duration& delay) {
  Log::sync().error("sync failed: %s", describe(error).c_str());
  closeConnection();
  std::string message = userMessage(error);
  bool rejected = isSignInRejection(error);
  if (rejected && account().authKind == AuthKind::microsoftOAuth) {
    message = "Microsoft signed this account out. Sign in again in Settings \u203A Accounts.";
  }
  if (rejected) {
    report_(SyncStatus::authFailed(message));
    delay = kRejectedDelay;
  } else {
    report_(SyncStatus::offline(message));
    delay = std::min(kLongestBackOff, delay * 2);
  }
  failJobs(error);
  if (isCancelled()) return;
  {
    std::lock_guard guard(lock_);
    if (wakePending_) {
      wakePending_ = false;
      return;
    }
  }
  pause(whileConnecting ? delay : kRegularPause);
}

void AccountSession::pause(Duration length) {
  Duration wait = std::max(Duration::zero(), timing_.pause(length));
  std::unique_lock guard(lock_);
  if (isCancelled()) return;
  // A wake that came after the caller last looked and before we park here
  // would otherwise wait for the timer.
  if (wakePending_) {
    wakePending_ = false;
    return;
  }
  parked_ = true;
  auto deadline = std::chrono::steady_clock::now() + wait;
  bool woken = wakeUp_.wait_until(guard, deadline, [this] { return !parked_ || isCancelled(); });
  if (!woken) changesWaiting_ = true;  // the timer's own wake-up
  parked_ = false;
  wakePending_ = false;
}

void AccountSession::runOutgoing(imap::ImapClient& client) {
  outgoing_->pushPendingChanges(*this, client);
  outgoing_->sendOutbox(*this);
  outgoing_->uploadDrafts(*this, client);
}

bool AccountSession::hasWaitingWork() const {
  std::lock_guard guard(lock_);
  return changesWaiting_ || !jobs_.empty() || !urgentBodies_.empty();
}

void AccountSession::serviceWaitingWork(imap::ImapClient& client) {
  bool changes;
  {
    std::lock_guard guard(lock_);
    changes = changesWaiting_;
    changesWaiting_ = false;
  }
  if (changes) runOutgoing(client);
  for (;;) {
    Job job;
    {
      std::lock_guard guard(lock_);
      if (jobs_.empty()) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job.run(client);
    // A job that lost the connection fails the pass, which reconnects;
    // later jobs then run on the new connection or fail with the pass.
    if (!client.isConnected()) throw imap::ImapError(imap::ImapError::Kind::notConnected, "the connection was lost");
  }
  for (;;) {
    std::int64_t rowID;
    {
      std::lock_guard guard(lock_);
      if (urgentBodies_.empty()) break;
      rowID = urgentBodies_.front();
      urgentBodies_.pop_front();
    }
    if (auto location = store_->location(rowID)) fetchBodies({*location}, client);
  }
}

}  // namespace quillmere
