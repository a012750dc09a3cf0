#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/SessionServices.h"
#include "model/Account.h"
#include "model/AttachmentInfo.h"
#include "model/Date.h"
#include "model/SyncStatus.h"
#include "net/imap/ImapClient.h"
#include "store/FolderRecord.h"
#include "store/MessageLocation.h"

namespace quillmere {

class Store;

// Time as the loop sees it. `pause` receives how long the loop wants to
// pause and returns how long to actually wait (tests record the request
// and wait briefly); `now` is the clock of full-sync decisions.
struct SessionTiming {
  Clock now = systemClock();
  std::function<Duration(Duration wanted)> pause = [](Duration wanted) { return wanted; };
};

// One account's sync session. It owns the account's one IMAP connection,
// which only its loop thread uses: every other server operation is queued
// as a Job and run by the loop between its steps, in order, while the
// caller blocks. Flags and queues are guarded by one lock, so wake(),
// perform(), requestBody() and stop() may be called from any thread but the
// loop's own.
//
// Create with std::make_shared; call start() once. stop() (also run by the
// destructor, so the loop never holds a reference to its own session) ends
// the loop for good and fails queued jobs with "This
// account was disconnected. Try again.".
class AccountSession {
 public:
  using Report = std::function<void(const SyncStatus&)>;
  // A sentence for the user about something the session gave up doing for
  // them (a move into a folder another client deleted). Called on the
  // loop's thread.
  using Notice = std::function<void(const std::string& sentence)>;

  // A queued unit of work: `run` does it on the loop's client and hands the
  // outcome to the waiting caller; `fail` hands an error instead. Exactly
  // one of them is called.
  struct Job {
    std::function<void(imap::ImapClient&)> run;
    std::function<void(std::exception_ptr)> fail;
  };
  // The operation of a job; its text result is the caller's value (bytes,
  // a server path, or empty).
  using Operation = std::function<std::string(AccountSession&, imap::ImapClient&)>;

  struct Create {
    std::string name;
    std::optional<std::string> parentPath;
  };
  struct Rename {
    std::string path;
    std::string name;
  };
  struct Delete {
    std::string path;
  };
  using FolderChange = std::variant<Create, Rename, Delete>;

  AccountSession(Account account, std::string password, std::shared_ptr<Store> store, Report report,
                 std::shared_ptr<OutgoingWork> outgoing = std::make_shared<NoOutgoingWork>(),
                 SessionTiming timing = {});
  ~AccountSession();
  AccountSession(const AccountSession&) = delete;
  AccountSession& operator=(const AccountSession&) = delete;

  // ---- Lifecycle and wake-ups (any thread) -------------------------------
  // Where notices go; set before start(). Without one they are only logged.
  void setNotice(Notice notice) { notice_ = std::move(notice); }
  // Starts the loop unless it already runs or the session was stopped.
  void start();
  // Ends the loop (cancelling the command in progress), fails queued jobs,
  // ends IDLE and disconnects; waits for all of it. Idempotent. Never on
  // the loop's own thread (asserted): it could not wait for itself.
  void stop();
  // Asks for an early pass (a full one when fullSync) and marks local
  // changes as waiting.
  void wake(bool fullSync);
  // Queues the message's body to be fetched before the regular prefetch.
  void requestBody(std::int64_t messageRowID);
  // Identity fields changed in the settings; no reconnection.
  void updateIdentity(const Account& account);
  Account account() const;

  // ---- Jobs (any thread but the loop's) -----------------------------------
  // Queues the operation and blocks until the loop has run or failed it.
  // Throws ConnectFailure::other("This account is not connected.") on a
  // stopped session, else the operation's or the failing pass's error.
  std::string perform(Operation operation);
  // Fetches one attachment part and decodes its transfer encoding.
  std::string attachmentData(std::int64_t messageRowID, const AttachmentInfo& attachment);
  // Copies the messages into the label folder (created when missing) and
  // follows it; removes them from it with \Deleted and UID EXPUNGE.
  void addLabel(const FolderRecord& label, const std::vector<std::int64_t>& messageRowIDs);
  void removeLabel(const FolderRecord& label, const std::vector<std::int64_t>& messageRowIDs);

  // ---- Synced-folder set ---------------------------------------------------
  // Paths of extra folders this account syncs, loaded from the setting
  // "quillmere.syncedFolders" on first use.
  std::set<std::string> followed();
  void follow(const std::string& path);
  void renameFollowed(const std::string& from, const std::string& to);
  static constexpr const char* kSyncedFoldersKey = "quillmere.syncedFolders";
  // Changes the setting's "accountID|path" entries in one serialised
  // read-modify-write, so entries other sessions and accounts write meanwhile
  // are kept. A value that is not a list of texts reads as empty.
  static void editSyncedFolders(const std::function<void(std::vector<std::string>& entries)>& edit);

  // ---- On the loop --------------------------------------------------------
  // The connection, the folder bookkeeping and the sync steps belong to the
  // loop thread. Jobs, the outgoing steps and the loop reach them through
  // onLoop(), which asserts that it runs on the loop's thread or on a session
  // whose loop never started (tests and benchmarks drive the steps so).
  class OnLoop;
  OnLoop onLoop();
  std::vector<FolderRecord> folders() const;  // any thread

  // The header sync's windows.
  static constexpr std::uint32_t kInboxFirstWindow = 400;
  static constexpr std::uint32_t kFirstWindow = 150;
  static constexpr std::uint32_t kBackfillWindow = 1000;
  static constexpr int kBackfillWindowsPerPass = 5;
  static constexpr std::int64_t kLargestBackfilledCount = 49999;
  // A window's summaries go to the store in groups of about this many while
  // the rest of the window is still read.
  static constexpr std::size_t kBackfillGroup = 250;
  static constexpr std::size_t kBackfillLastGroup = 100;

  // True once stop() was asked; steps that loop over batches check it.
  bool isCancelled() const { return loopStop_.stop_requested(); }

 private:
  friend class OnLoop;

  // ---- Connection and folders (loop thread, or inside a job) --------------
  imap::ImapClient& connect();
  void closeConnection();
  // Lists the server's folders and saves them. A listing that is not
  // complete (Store::isCompleteListing) changes nothing: the last complete
  // one stands, and without one (a first connection) it throws
  // ConnectFailure::other, so that nothing is judged by it and the account
  // shows the server's fault.
  void refreshFolders(imap::ImapClient& client);
  // Selects the mailbox unless it is the selected one. A mailbox the server
  // refuses and no longer lists throws FolderGone (the list is new then).
  void select(const std::string& path, imap::ImapClient& client);
  // Selects the mailbox always, with select()'s FolderGone.
  imap::SelectedMailbox selectListed(const std::string& path, imap::ImapClient& client);
  // Creates the folder's path on the server when the last listing lacked it.
  // A role folder made anew goes where the server keeps the user's folders
  // (under "INBOX." on a server that lists every folder there): `folder`
  // and its row take that path.
  void ensureFolder(FolderRecord& folder, imap::ImapClient& client);
  // Creates, renames or deletes a server folder and refreshes the folder
  // list; returns the resulting server path.
  std::string applyFolderChange(const FolderChange& change, imap::ImapClient& client);
  void startIdle(imap::ImapClient& client);
  // On the IDLE watcher's thread, once its IDLE has ended.
  void idleEnded(std::int64_t generation, Duration duration);

  // ---- The loop's steps ----------------------------------------------------
  void serviceWaitingWork(imap::ImapClient& client);
  bool hasWaitingWork() const;  // what serviceWaitingWork would do
  void failJobs(std::exception_ptr error);
  // Header sync of one folder and the backfill of older headers.
  void syncFolder(const FolderRecord& folder, imap::ImapClient& client);
  void syncHeaders(const FolderRecord& folder, imap::ImapClient& client);  // one attempt
  void backfill(imap::ImapClient& client);
  // Missing bodies of the account, and the bodies of given messages.
  void prefetchBodies(imap::ImapClient& client);
  void fetchBodies(const std::vector<MessageLocation>& locations, imap::ImapClient& client);

  void run(std::stop_token stop);
  // One pass; returns normally or throws. `connecting` tells the failure
  // path whether the connection step failed, `reused` whether the pass
  // found its connection open from an earlier pass.
  void pass(bool& connecting, bool& reused);
  void failed(std::exception_ptr error, bool whileConnecting, Duration& delay);
  void pause(Duration length);
  void runOutgoing(imap::ImapClient& client);
  std::string validatedFolderName(const std::string& name) const;
  void ensureFollowedLoaded();  // caller holds lock_

  // Fixed at creation.
  std::shared_ptr<Store> store_;
  std::string password_;
  Report report_;
  std::shared_ptr<OutgoingWork> outgoing_;
  SessionTiming timing_;
  Notice notice_ = [](const std::string&) {};

  // Loop thread only.
  std::unique_ptr<imap::ImapClient> server_;
  std::optional<std::string> selectedPath_;
  // The paths of the last complete listing, and those made since.
  std::set<std::string> serverPaths_;
  bool hasCompleteListing_ = false;
  std::string delimiter_ = "/";
  // "INBOX" and the delimiter when the last listing had every folder below
  // the inbox (Courier's and Cyrus's layout), else empty.
  std::string folderPrefix_;
  Date lastFullSync_ = Date::fromUnix(0);
  std::map<std::int64_t, std::uint32_t> backfillCursor_;

  // Guarded by lock_.
  mutable std::mutex lock_;
  std::condition_variable wakeUp_;
  Account account_;
  std::vector<FolderRecord> folders_;
  imap::ImapClient* activeClient_ = nullptr;  // for cancelling from stop()
  std::shared_ptr<imap::IdleSession> idleSession_;
  // Reads idleSession_'s events. Joined by closeConnection() (and so by
  // stop() and the destructor) once IDLE has ended, so it never outlives
  // the session and never runs past the end of the process.
  std::thread idleWatcher_;
  std::int64_t idleGeneration_ = 0;
  bool parked_ = false;
  bool wakePending_ = false;
  bool wantsFullSync_ = true;
  bool changesWaiting_ = false;
  bool started_ = false;
  std::deque<std::int64_t> urgentBodies_;
  std::deque<Job> jobs_;
  std::optional<std::set<std::string>> followed_;

  // The loop's thread once it runs; no thread before (see onLoop()).
  std::atomic<std::thread::id> loopThread_;

  std::mutex stopLock_;  // one stop() at a time
  std::stop_source loopStop_;
  std::jthread loop_;
};

// What only the loop thread may use; see AccountSession::onLoop(). Valid
// while its session is.
class AccountSession::OnLoop {
 public:
  imap::ImapClient& connect() { return session_.connect(); }
  void refreshFolders(imap::ImapClient& client) { session_.refreshFolders(client); }
  void select(const std::string& path, imap::ImapClient& client) { session_.select(path, client); }
  void ensureFolder(FolderRecord& folder, imap::ImapClient& client) { session_.ensureFolder(folder, client); }
  std::string applyFolderChange(const FolderChange& change, imap::ImapClient& client) {
    return session_.applyFolderChange(change, client);
  }
  void syncFolder(const FolderRecord& folder, imap::ImapClient& client) { session_.syncFolder(folder, client); }
  void backfill(imap::ImapClient& client) { session_.backfill(client); }
  void prefetchBodies(imap::ImapClient& client) { session_.prefetchBodies(client); }

  // For the outgoing steps: the folder the connection has selected now (none:
  // select again before the next command); a full header sync at the next
  // pass, without waking the loop; the signed-in connection or null.
  void setSelectedPath(std::optional<std::string> path) { session_.selectedPath_ = std::move(path); }
  void requestFullSync() {
    std::lock_guard guard(session_.lock_);
    session_.wantsFullSync_ = true;
  }
  imap::ImapClient* connectedClient() {
    auto& server = session_.server_;
    return server && server->isConnected() ? server.get() : nullptr;
  }

  const std::string& delimiter() const { return session_.delimiter_; }
  const std::set<std::string>& serverPaths() const { return session_.serverPaths_; }
  Store& store() { return *session_.store_; }
  const std::string& password() const { return session_.password_; }

 private:
  friend class AccountSession;
  explicit OnLoop(AccountSession& session) : session_(session) {}
  AccountSession& session_;
};

}  // namespace quillmere
