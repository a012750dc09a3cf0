#pragma once
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/AccountSession.h"
#include "engine/ConnectStage.h"
#include "engine/WakeTimer.h"
#include "model/Account.h"
#include "model/AttachmentInfo.h"
#include "model/Date.h"
#include "model/SyncStatus.h"
#include "net/smtp/MessageBuilder.h"
#include "platform/Stream.h"
#include "store/FolderRecord.h"

namespace quillmere {

class Store;

// The mail engine's facade: one AccountSession per account, the status of
// each, and the application's requests routed to the right session.
//
// Any thread. One lock guards the maps and is held only for map reads and
// writes, never while waiting for a session or the network. Every start and
// stop of an account's session is chained behind the previous one, so an
// old session has stopped before a new one's loop starts. Operations marked
// "blocks" wait for the session's loop; the others return at once.
class MailEngine {
 public:
  using StatusMap = std::map<std::string, SyncStatus>;
  // Makes the outgoing half for each new session (pushing changes, the
  // outbox, drafts); absent: SessionOutgoing.
  using OutgoingFactory = std::function<std::shared_ptr<OutgoingWork>()>;

  explicit MailEngine(std::shared_ptr<Store> store, OutgoingFactory outgoing = {}, SessionTiming timing = {});
  ~MailEngine();  // stops every session
  MailEngine(const MailEngine&) = delete;
  MailEngine& operator=(const MailEngine&) = delete;

  // Starts a session for every stored account (an unreadable list is empty)
  // once its secret reads. Returns at once. An account whose secret is
  // missing gets the missing-password status; while the keyring cannot be
  // reached it is offline with kKeyringUnreachable, and the keyring is asked
  // again (every 2 s, doubling up to 30 s, and on every nudge) until it
  // answers.
  void start();
  // Stores the secret in the keyring and the account, then starts its
  // session; throws the keyring's or database's error, stopping there.
  void add(const Account& account, const std::string& password);
  // As add, with the secret optional; the new session reads the stored one
  // and replaces the running session.
  void update(const Account& account, const std::optional<std::string>& password);
  // Merges name, display name, signature and aliases into the stored
  // account and the running session without reconnecting.
  void updateIdentity(const Account& account);
  // Stops and drops the session, deletes the account's rows and then its
  // secret, and publishes the map without it. Blocks. Throws the database's
  // error (the secret then stays, so the account still signs in).
  void remove(const std::string& accountID);

  // Wakes the account's session, or every session when the id is absent or
  // has none.
  void nudge(const std::optional<std::string>& accountID, bool fullSync);
  // Wakes the session at the time (a past time: about 0.05 s from now).
  void scheduleSend(const std::string& accountID, Date at);
  // Follows the folder (stored under "quillmere.syncedFolders") and asks for
  // a full sync.
  void openFolder(const FolderRecord& folder);
  // Fetches the message's body ahead of the regular prefetch.
  void loadBody(const std::string& accountID, std::int64_t messageRowID);

  // Blocks; throw ConnectFailure::other("This account is not connected.")
  // without a session, else the session's error.
  std::string attachmentData(const std::string& accountID, std::int64_t messageRowID, const AttachmentInfo& attachment);
  std::string createFolder(const std::string& accountID, const std::string& name,
                           const std::optional<FolderRecord>& parent);
  std::string renameFolder(const FolderRecord& folder, const std::string& name);
  void deleteFolder(const FolderRecord& folder);
  void addLabel(const FolderRecord& label, const std::vector<std::int64_t>& messageRowIDs);
  void removeLabel(const FolderRecord& label, const std::vector<std::int64_t>& messageRowIDs);

  // The whole status map, now and after every accepted change. Ends when
  // the consumer drops it or the engine is destroyed.
  Stream<StatusMap> statusUpdates();
  // Sentences for the user about work the sessions gave up (a move into a
  // folder another client deleted), each once, from the subscription on.
  // Ends when the consumer drops it or the engine is destroyed.
  Stream<std::string> notices();

  // "<" UUID "@" the address's domain ">"; a fixed domain of our own when
  // the address has none.
  static std::string newMessageID(const std::string& address);
  static constexpr const char* kFallbackDomain = MessageBuilder::kFallbackDomain;

  // The offline status of an account whose secret could not be read because
  // the keyring did not answer.
  static constexpr const char* kKeyringUnreachable =
      "Your keyring could not be reached. This account connects once it answers.";

  // Tries the settings for real on connections of its own: reach the IMAP
  // server (20 s), sign in (30 s), list the folders (30 s), then reach and
  // sign in to the SMTP server (20 s and 30 s). `stage` is called before
  // each step, on the calling thread. Throws ConnectFailure: unreachable
  // (connecting, or a sign-in that timed out), rejected, other (listing)
  // or sendingFailed. Touches no stored data. Blocks; any thread.
  static void verify(const Account& account, const std::string& password,
                     const std::function<void(ConnectStage)>& stage);

 private:
  struct Shared;  // the maps, shared with report callbacks and streams

  // With no password the stored one is read; a keyring that cannot be
  // reached hands over to startWhenSecretReads.
  void startSession(const Account& account, const std::optional<std::string>& password);
  void startWhenSecretReads(const Account& account);
  std::shared_ptr<AccountSession> session(const std::string& accountID);

  std::shared_ptr<Store> store_;
  OutgoingFactory outgoing_;
  SessionTiming timing_;
  std::shared_ptr<Shared> shared_;
  // Wakes sessions for scheduled sends; stopped before the sessions are.
  std::unique_ptr<WakeTimer> sendTimer_ = std::make_unique<WakeTimer>();
};

}  // namespace quillmere
